package migrations

import (
	"fmt"

	"github.com/pocketbase/pocketbase/core"
	m "github.com/pocketbase/pocketbase/migrations"
)

// Text lengths of the synced collections, in characters. The client's
// editors stop at the same lengths and it cuts any longer text before
// storing it: a record the server refuses would stay pending on every push.
// Left at 0, PocketBase caps a text field at 5000 characters on its own,
// which no editor knew.
const (
	NoteMaxLength         = 5000
	CategoryNameMaxLength = 15  // a category's own name
	CategoryMaxLength     = 100 // the category a transaction or budget names (a category's name or a model's)
	GoalNameMaxLength     = 50
	KeyMaxLength          = 50 // icon keys and the budget period
)

// TextFieldLimits maps each synced collection's text fields to their limit.
var TextFieldLimits = map[string]map[string]int{
	"transactions_sync": {"category": CategoryMaxLength, "note": NoteMaxLength},
	"budgets":           {"category": CategoryMaxLength, "period": KeyMaxLength},
	"goals":             {"name": GoalNameMaxLength, "icon_name": KeyMaxLength},
	"categories":        {"name": CategoryNameMaxLength, "icon_name": KeyMaxLength},
}

func init() {
	m.Register(func(app core.App) error { return setTextLimits(app, false) },
		func(app core.App) error { return setTextLimits(app, true) })
}

func setTextLimits(app core.App, reset bool) error {
	for name, limits := range TextFieldLimits {
		c, err := app.FindCollectionByNameOrId(name)
		if err != nil {
			return err
		}
		for field, limit := range limits {
			f, ok := c.Fields.GetByName(field).(*core.TextField)
			if !ok {
				return fmt.Errorf("%s.%s is not a text field", name, field)
			}
			if reset {
				f.Max = 0
			} else {
				f.Max = limit
			}
		}
		if err := app.Save(c); err != nil {
			return err
		}
	}
	return nil
}
