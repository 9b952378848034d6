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
