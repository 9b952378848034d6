package main

import (
	"os"
	"strings"

	"github.com/pocketbase/pocketbase/core"
)

const googleProvider = "google"

// applyGoogleProvider makes the "google" provider of "users" follow the
// environment on every start: present when client id and secret are given,
// removed otherwise. Other providers set up in the dashboard are kept.
func applyGoogleProvider(app core.App) error {
	users, err := app.FindCollectionByNameOrId("users")
	if err != nil {
		return err
	}

	clientID := strings.TrimSpace(os.Getenv("FENVARO_GOOGLE_CLIENT_ID"))
	secret := strings.TrimSpace(os.Getenv("FENVARO_GOOGLE_CLIENT_SECRET"))

	providers := make([]core.OAuth2ProviderConfig, 0, len(users.OAuth2.Providers)+1)
	for _, p := range users.OAuth2.Providers {
		if p.Name != googleProvider {
			providers = append(providers, p)
		}
	}
	enabled := clientID != "" && secret != ""
	if enabled {
		providers = append(providers, core.OAuth2ProviderConfig{
			Name:         googleProvider,
			ClientId:     clientID,
			ClientSecret: secret,
			AuthURL:      os.Getenv("FENVARO_GOOGLE_AUTH_URL"),
			TokenURL:     os.Getenv("FENVARO_GOOGLE_TOKEN_URL"),
			UserInfoURL:  os.Getenv("FENVARO_GOOGLE_USERINFO_URL"),
		})
	} else if clientID != "" || secret != "" {
		app.Logger().Warn("Google sign-in stays off: both FENVARO_GOOGLE_CLIENT_ID and FENVARO_GOOGLE_CLIENT_SECRET are needed")
	}

	users.OAuth2.Providers = providers
	users.OAuth2.Enabled = len(providers) > 0
	return app.Save(users)
}
