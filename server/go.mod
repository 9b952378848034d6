module fenvaro/server

go 1.25
