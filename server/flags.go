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

// pocketBaseDefaultAppURL is the application URL PocketBase assumes until one
// is set in its settings; mail links are built from it.
const pocketBaseDefaultAppURL = "http://localhost:8090"

// servedAppURL is the base mail links should use while the settings still
// hold PocketBase's default: the plain-HTTP address the server really listens
// on, when that is a loopback address (a local server on 127.0.0.1 must not
// send users to localhost, which may resolve elsewhere or not at all). A LAN
// or public address is never put in a mail: a server reachable there has to
// be given its application URL. Anything else keeps the setting as it is.
func servedAppURL(current, listenAddr string, tls bool) (string, bool) {
	if current != pocketBaseDefaultAppURL || tls {
		return "", false
	}
	host, port, err := net.SplitHostPort(listenAddr)
	if err != nil || port == "" || port == "0" || !isLoopbackAddr(listenAddr) {
		return "", false
	}
	return "http://" + net.JoinHostPort(host, port), true
}
