package main

import (
	"fmt"
	"net"
	"strings"

	"github.com/spf13/cobra"
)

// checkLoopbackOnly refuses to serve on anything but a loopback address:
// the mail log prints sign-in tokens, which must never reach a shared
// machine's log or be usable from the network.
func checkLoopbackOnly(c *cobra.Command, domains []string) error {
	if len(domains) > 0 {
		return fmt.Errorf("--dev-mail-log is refused when serving domains %v; it is only allowed on a loopback --http address", domains)
	}
	httpAddr, _ := c.Flags().GetString("http")
	httpsAddr, _ := c.Flags().GetString("https")
	if httpAddr == "" {
		httpAddr = "127.0.0.1:8090" // PocketBase's own default without domains
	}
	for _, addr := range []string{httpAddr, httpsAddr} {
		if addr == "" {
			continue
		}
		if !isLoopbackAddr(addr) {
			return fmt.Errorf("--dev-mail-log is refused for the address %q; it is only allowed on a loopback address such as 127.0.0.1:8090", addr)
		}
	}
	return nil
}

// isLoopbackAddr tells whether a host:port listens on loopback only. An
// empty host means every interface, so it does not count.
func isLoopbackAddr(addr string) bool {
	host, _, err := net.SplitHostPort(addr)
	if err != nil || host == "" {
		return false
	}
	if strings.EqualFold(host, "localhost") {
		return true
	}
	ip := net.ParseIP(host)
	return ip != nil && ip.IsLoopback()
}
