package migrations

import (
	"github.com/pocketbase/pocketbase/core"
	m "github.com/pocketbase/pocketbase/migrations"
)

// Batch settings: a client pushing weeks of offline changes sends its rows
// in batches of up to BatchMaxRequests writes (each batch is one
// transaction), instead of one request per row.
const (
	BatchMaxRequests = 500
	// Seconds one batch transaction may take; 500 upserts take well under a
	// second on a small machine.
	BatchTimeout = 10
	// 500 record bodies of a few hundred bytes each fit many times over.
	BatchMaxBodySize = 8 << 20
)

func init() {
	m.Register(enableBatch, disableBatch)
}

func enableBatch(app core.App) error {
	settings := app.Settings()
	settings.Batch.Enabled = true
	settings.Batch.MaxRequests = BatchMaxRequests
	settings.Batch.Timeout = BatchTimeout
	settings.Batch.MaxBodySize = BatchMaxBodySize
	return app.Save(settings)
}

func disableBatch(app core.App) error {
	settings := app.Settings()
	settings.Batch.Enabled = false
	return app.Save(settings)
}
