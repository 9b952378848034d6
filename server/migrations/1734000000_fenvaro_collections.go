// Package migrations creates the collections that hold each user's synced
// data. Every record belongs to exactly one user and only that user may
// read or change it.
package migrations

import (
	"github.com/pocketbase/pocketbase/core"
	m "github.com/pocketbase/pocketbase/migrations"
	"github.com/pocketbase/pocketbase/tools/types"
)

// Owner-only rules shared by every synced collection. The update rule also
// stops a user from handing a record over to someone else by rewriting
// "user" in the body.
const (
	ownerRule       = `user = @request.auth.id`
	ownerCreateRule = `@request.auth.id != "" && @request.body.user = @request.auth.id`
	ownerUpdateRule = `user = @request.auth.id && (@request.body.user:isset = false || @request.body.user = @request.auth.id)`
	selfRule        = `id = @request.auth.id`
)

// SyncedCollections lists the collections this migration owns, in creation
// order; the down step removes them in reverse.
var SyncedCollections = []string{"transactions_sync", "budgets", "goals", "categories"}

func init() {
	m.Register(up, down)
}

// Numbers and flags are never marked required: PocketBase reads "required"
// as non-zero / true, which would refuse a legitimate 0 amount or a false
// is_expense.
func text(name string) core.Field    { return &core.TextField{Name: name} }
func integer(name string) core.Field { return &core.NumberField{Name: name, OnlyInt: true} }
func flag(name string) core.Field    { return &core.BoolField{Name: name} }
func date(name string) core.Field    { return &core.DateField{Name: name} }

func up(app core.App) error {
	users, err := app.FindCollectionByNameOrId("users")
	if err != nil {
		return err
	}
	users.ListRule = types.Pointer(selfRule)
	users.ViewRule = types.Pointer(selfRule)
	users.UpdateRule = types.Pointer(selfRule)
	users.DeleteRule = types.Pointer(selfRule)
	users.CreateRule = types.Pointer("")
	if err := app.Save(users); err != nil {
		return err
	}

	// Mail subjects and the dashboard use the application's name.
	settings := app.Settings()
	settings.Meta.AppName = "Fenvaro"
	if err := app.Save(settings); err != nil {
		return err
	}

	fields := map[string][]core.Field{
		"transactions_sync": {
			integer("amount"), flag("is_expense"), text("category"), date("date"), text("note"),
		},
		"budgets": {
			text("category"), integer("amount"), text("period"),
			// The client keeps its own threshold locally; storing it here
			// lets a later restore bring it back instead of the default.
			&core.NumberField{Name: "warning_threshold"},
		},
		"goals": {
			text("name"), integer("target_amount"), integer("current_amount"), date("deadline"),
			text("icon_name"), integer("color_value"),
		},
		"categories": {
			text("name"), flag("is_expense"), text("icon_name"), integer("color_value"),
		},
	}

	for _, name := range SyncedCollections {
		c := core.NewBaseCollection(name)
		c.Fields.Add(&core.RelationField{
			Name:          "user",
			CollectionId:  users.Id,
			Required:      true,
			CascadeDelete: true,
			MaxSelect:     1,
		})
		for _, f := range fields[name] {
			c.Fields.Add(f)
		}
		c.Fields.Add(integer("local_id"))
		c.Fields.Add(&core.AutodateField{Name: "created", OnCreate: true})
		c.Fields.Add(&core.AutodateField{Name: "updated", OnCreate: true, OnUpdate: true})

		c.ListRule = types.Pointer(ownerRule)
		c.ViewRule = types.Pointer(ownerRule)
		c.DeleteRule = types.Pointer(ownerRule)
		c.CreateRule = types.Pointer(ownerCreateRule)
		c.UpdateRule = types.Pointer(ownerUpdateRule)

		// Every client query filters on the owner, and the push looks a
		// record up by owner and local id.
		c.AddIndex("idx_"+name+"_user_local", false, "user, local_id", "")

		if err := app.Save(c); err != nil {
			return err
		}
	}
	return nil
}

func down(app core.App) error {
	for i := len(SyncedCollections) - 1; i >= 0; i-- {
		c, err := app.FindCollectionByNameOrId(SyncedCollections[i])
		if err != nil {
			continue
		}
		if err := app.Delete(c); err != nil {
			return err
		}
	}
	return nil
}
