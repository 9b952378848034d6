// Peer of the reset benchmark: better-sqlite3 holds the user's synchronised
// transactions, and resetting them marks every row deleted, then deletes the
// records with the official PocketBase JavaScript SDK's batch API, batch
// after batch, removing each batch's rows once the server has answered.
// Setting up (sign-in, filling the table and pushing it) is not timed; once
// it is done the script prints "ready" and waits for a line on its input
// before it resets. Then prints {"ms": ..., "records": ..., "user": ...}
// with the time of the reset alone, the rows it removed and the user's id.
const PocketBase = require('pocketbase/cjs');
const Database = require('better-sqlite3');
const readline = require('readline');

function nextLine() {
    const input = readline.createInterface({ input: process.stdin });
    return new Promise((resolve) => input.once('line', () => { input.close(); process.stdin.destroy(); resolve(); }));
}

async function main() {
    const [baseUrl, email, password, dbPath, countText, batchText] = process.argv.slice(2);
    const count = Number(countText);
    const batchSize = Number(batchText);
    const pb = new PocketBase(baseUrl);
    pb.autoCancellation(false);
    await pb.collection('users').authWithPassword(email, password);
    const userId = pb.authStore.record ? pb.authStore.record.id : pb.authStore.model.id;

    const db = new Database(dbPath);
    db.pragma('journal_mode = WAL');
    db.exec(`CREATE TABLE IF NOT EXISTS transactions (
        id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, amount INTEGER NOT NULL,
        is_expense INTEGER NOT NULL, category TEXT NOT NULL, date TEXT NOT NULL, note TEXT,
        pb_id TEXT UNIQUE, is_synced INTEGER NOT NULL DEFAULT 0, is_deleted INTEGER NOT NULL DEFAULT 0)`);
    // The rows of the C++ side: 08:00 local time (UTC+7) on 1 January 2025,
    // then every ten minutes; each pushed under an id chosen here.
    const base = Date.UTC(2025, 0, 1, 1, 0, 0);
    const insert = db.prepare(`INSERT INTO transactions (user_id, amount, is_expense, category, date, note)
        VALUES (?, ?, ?, ?, ?, ?)`);
    db.transaction(() => {
        for (let i = 0; i < count; ++i) {
            insert.run(userId, 1000 + i, i % 3 !== 0 ? 1 : 0, i % 2 ? 'Makanan' : 'Transportasi',
                       new Date(base + i * 600000).toISOString(), i % 5 ? null : 'catatan');
        }
    })();
    const prefix = userId.slice(0, 5);
    const unsynced = db.prepare('SELECT * FROM transactions WHERE user_id = ? AND is_synced = 0').all(userId);
    const mark = db.prepare('UPDATE transactions SET pb_id = ?, is_synced = 1 WHERE id = ?');
    for (let from = 0; from < unsynced.length; from += 500) {
        const batch = pb.createBatch();
        const linked = [];
        for (const r of unsynced.slice(from, from + 500)) {
            const id = prefix + String(r.id).padStart(10, '0');
            batch.collection('transactions_sync').upsert({
                id, user: userId, amount: r.amount, is_expense: r.is_expense === 1, category: r.category,
                date: r.date, note: r.note || '', local_id: r.id,
            });
            linked.push([id, r.id]);
        }
        await batch.send();
        db.transaction(() => { for (const [pbId, id] of linked) mark.run(pbId, id); })();
    }

    process.stdout.write('ready\n');
    await nextLine();
    const started = process.hrtime.bigint();
    db.prepare('UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE user_id = ?').run(userId);
    const pending = db.prepare('SELECT id, pb_id FROM transactions WHERE user_id = ? AND is_deleted = 1').all(userId);
    const remove = db.prepare('DELETE FROM transactions WHERE id = ?');
    const removeAll = db.transaction((rows) => { for (const r of rows) remove.run(r.id); });
    let removed = 0;
    for (let from = 0; from < pending.length; from += batchSize) {
        const rows = pending.slice(from, from + batchSize);
        const batch = pb.createBatch();
        for (const r of rows)
            batch.collection('transactions_sync').delete(r.pb_id);
        await batch.send();
        removeAll(rows);
        removed += rows.length;
    }
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    db.close();
    console.log(JSON.stringify({ ms, records: removed, user: userId }));
}

main().catch((e) => {
    console.error(String(e && e.message ? e.message : e));
    process.exit(1);
});
