// Peer of the sync benchmark: the official PocketBase JavaScript SDK reads
// every record of the user's transactions and better-sqlite3 writes them
// into an empty SQLite table of the same shape. Prints {"ms": ...} with the
// time of the pull alone (sign-in excluded).
const PocketBase = require('pocketbase/cjs');
const Database = require('better-sqlite3');

async function main() {
    const [baseUrl, email, password, dbPath] = process.argv.slice(2);
    const pb = new PocketBase(baseUrl);
    pb.autoCancellation(false);
    await pb.collection('users').authWithPassword(email, password);
    const userId = pb.authStore.record ? pb.authStore.record.id : pb.authStore.model.id;

    const db = new Database(dbPath);
    db.pragma('journal_mode = WAL');
    db.exec(`CREATE TABLE IF NOT EXISTS transactions (
        id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, amount INTEGER NOT NULL,
        is_expense INTEGER NOT NULL, category TEXT NOT NULL, date TEXT NOT NULL, note TEXT,
        pb_id TEXT UNIQUE, is_synced INTEGER NOT NULL DEFAULT 1, is_deleted INTEGER NOT NULL DEFAULT 0)`);
    const insert = db.prepare(`INSERT INTO transactions
        (id, user_id, amount, is_expense, category, date, note, pb_id, is_synced, is_deleted)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0)`);

    const started = process.hrtime.bigint();
    const records = await pb.collection('transactions_sync').getFullList({
        batch: 1000,
        filter: pb.filter('user = {:user}', { user: userId }),
        sort: 'id',
    });
    const write = db.transaction((items) => {
        for (const r of items) {
            const date = r.date ? new Date(r.date.replace(' ', 'T')).toISOString() : new Date().toISOString();
            insert.run(r.local_id > 0 ? r.local_id : null, userId, r.amount, r.is_expense ? 1 : 0,
                       r.category, date, r.note || '', r.id);
        }
    });
    write(records);
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    db.close();
    console.log(JSON.stringify({ ms, records: records.length }));
}

main().catch((e) => {
    console.error(String(e && e.message ? e.message : e));
    process.exit(1);
});
