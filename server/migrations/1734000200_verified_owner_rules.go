package migrations

import (
	"github.com/pocketbase/pocketbase/core"
	m "github.com/pocketbase/pocketbase/migrations"
	"github.com/pocketbase/pocketbase/tools/types"
)

// Registration is open and PocketBase signs an unverified account in, so
// the owner rules alone would hand the synced collections to anyone who
// registers an address they do not own. Every rule of the synced
// collections therefore also asks for a verified account. The users
// collection keeps its rules: an unverified account must still be able to
// sign in, so the client can tell it to confirm its address first.
const (
	verifiedRule        = `@request.auth.verified = true`
	verifiedOwnerRule   = verifiedRule + ` && ` + ownerRule
	verifiedOwnerCreate = verifiedRule + ` && ` + ownerCreateRule
	verifiedOwnerUpdate = verifiedRule + ` && ` + ownerUpdateRule
)

func init() {
	m.Register(requireVerifiedOwner, allowUnverifiedOwner)
}

func setOwnerRules(app core.App, own, create, update string) error {
	for _, name := range SyncedCollections {
		c, err := app.FindCollectionByNameOrId(name)
		if err != nil {
			return err
		}
		c.ListRule = types.Pointer(own)
		c.ViewRule = types.Pointer(own)
		c.DeleteRule = types.Pointer(own)
		c.CreateRule = types.Pointer(create)
		c.UpdateRule = types.Pointer(update)
		if err := app.Save(c); err != nil {
			return err
		}
	}
	return nil
}

func requireVerifiedOwner(app core.App) error {
	return setOwnerRules(app, verifiedOwnerRule, verifiedOwnerCreate, verifiedOwnerUpdate)
}

func allowUnverifiedOwner(app core.App) error {
	return setOwnerRules(app, ownerRule, ownerCreateRule, ownerUpdateRule)
}
