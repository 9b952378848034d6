package main

import (
	"net/http"
	"os"

	"github.com/pocketbase/pocketbase/apis"
	"github.com/pocketbase/pocketbase/core"
)

// registerAppConfigRoute serves the model-service keys to signed-in users
// whose address is verified. Registration is open and an unverified account
// can sign in, so a token alone proves nothing about who holds it. The keys
// come from the server's environment at request time, so they are never
// stored in the database or a committed file.
func registerAppConfigRoute(se *core.ServeEvent) {
	se.Router.GET("/api/fenvaro/app-config", func(e *core.RequestEvent) error {
		if e.Auth == nil || !e.Auth.Verified() {
			return e.ForbiddenError("The account's e-mail address is not verified.", nil)
		}
		e.Response.Header().Set("Cache-Control", "no-store")
		return e.JSON(http.StatusOK, map[string]string{
			"gemini_api_key": os.Getenv("FENVARO_GEMINI_API_KEY"),
			"mimo_api_key":   os.Getenv("FENVARO_MIMO_API_KEY"),
			"mimo_base_url":  os.Getenv("FENVARO_MIMO_BASE_URL"),
		})
	}).Bind(apis.RequireAuth("users"))
}
