package main

import "testing"

func TestIsLoopbackAddr(t *testing.T) {
	cases := []struct {
		addr string
		want bool
	}{
		{"127.0.0.1:8090", true},
		{"127.0.0.2:8090", true},
		{"[::1]:8090", true},
		{"localhost:8090", true},
		{"LOCALHOST:8090", true},
		{"0.0.0.0:8090", false},
		{":8090", false},
		{"[::]:8090", false},
		{"192.168.1.10:8090", false},
		{"example.com:80", false},
		{"127.0.0.1", false}, // no port: not a listen address at all
	}
	for _, c := range cases {
		if got := isLoopbackAddr(c.addr); got != c.want {
			t.Errorf("isLoopbackAddr(%q) = %v, want %v", c.addr, got, c.want)
		}
	}
}

func TestServedAppURL(t *testing.T) {
	cases := []struct {
		name    string
		current string
		addr    string
		tls     bool
		want    string
		changed bool
	}{
		{"default on loopback", pocketBaseDefaultAppURL, "127.0.0.1:8090", false, "http://127.0.0.1:8090", true},
		{"default on another port", pocketBaseDefaultAppURL, "127.0.0.1:41234", false, "http://127.0.0.1:41234", true},
		{"default on IPv6 loopback", pocketBaseDefaultAppURL, "[::1]:8090", false, "http://[::1]:8090", true},
		{"a URL set by hand is kept", "https://api.example.com", "127.0.0.1:8090", false, "", false},
		{"TLS keeps its own", pocketBaseDefaultAppURL, "127.0.0.1:8443", true, "", false},
		{"all interfaces name no host", pocketBaseDefaultAppURL, "0.0.0.0:8090", false, "", false},
		{"empty host", pocketBaseDefaultAppURL, ":8090", false, "", false},
		{"port chosen by the system", pocketBaseDefaultAppURL, "127.0.0.1:0", false, "", false},
		{"localhost on another port", pocketBaseDefaultAppURL, "localhost:41234", false, "http://localhost:41234", true},
		{"LAN address keeps the default", pocketBaseDefaultAppURL, "192.168.1.10:8090", false, "", false},
		{"private address on port 80 keeps the default", pocketBaseDefaultAppURL, "10.0.0.5:80", false, "", false},
		{"public address keeps the default", pocketBaseDefaultAppURL, "203.0.113.7:8090", false, "", false},
		{"a host name keeps the default", pocketBaseDefaultAppURL, "fenvaro.example:8090", false, "", false},
	}
	for _, c := range cases {
		got, changed := servedAppURL(c.current, c.addr, c.tls)
		if got != c.want || changed != c.changed {
			t.Errorf("%s: servedAppURL(%q, %q, %v) = %q, %v; want %q, %v", c.name, c.current, c.addr, c.tls, got, changed, c.want, c.changed)
		}
	}
}
