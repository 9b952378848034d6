package migrations

import (
	"github.com/pocketbase/pocketbase/core"
	m "github.com/pocketbase/pocketbase/migrations"
)

// The client reads a user's records page by page in id order, each page
// starting after the last id of the one before ("user = … && id > …",
// sorted by id), and the records changed since its last read
// ("user = … && updated >= …"). Without an index that starts with the
// owner and goes on with the key, every page sorts all of the user's
// records again, so a deep page costs many times the first.
func init() {
	m.Register(addPagingIndexes, dropPagingIndexes)
}

func pagingIndexNames(name string) (byId, byUpdated string) {
	return "idx_" + name + "_user_id", "idx_" + name + "_user_updated"
}

func addPagingIndexes(app core.App) error {
	for _, name := range SyncedCollections {
		c, err := app.FindCollectionByNameOrId(name)
		if err != nil {
			return err
		}
		byId, byUpdated := pagingIndexNames(name)
		c.AddIndex(byId, false, "user, id", "")
		c.AddIndex(byUpdated, false, "user, updated", "")
		if err := app.Save(c); err != nil {
			return err
		}
	}
	return nil
}

func dropPagingIndexes(app core.App) error {
	for _, name := range SyncedCollections {
		c, err := app.FindCollectionByNameOrId(name)
		if err != nil {
			continue
		}
		byId, byUpdated := pagingIndexNames(name)
		c.RemoveIndex(byId)
		c.RemoveIndex(byUpdated)
		if err := app.Save(c); err != nil {
			return err
		}
	}
	return nil
}
