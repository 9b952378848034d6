// Peer of the history benchmark's save: the official PocketBase JavaScript
// SDK creates one transaction record, `rounds` times, each on its own.
// Each record takes a local id far past the benchmark's rows. Prints
// {"ms": ...} with the median time of one create (sign-in excluded).
const PocketBase = require('pocketbase/cjs');

async function main() {
    const [baseUrl, email, password, roundsText] = process.argv.slice(2);
    const rounds = Number(roundsText || '5');
    const pb = new PocketBase(baseUrl);
    pb.autoCancellation(false);
    await pb.collection('users').authWithPassword(email, password);
    const userId = pb.authStore.record ? pb.authStore.record.id : pb.authStore.model.id;
    const times = [];
    for (let i = 0; i < rounds; ++i) {
        const started = process.hrtime.bigint();
        await pb.collection('transactions_sync').create({
            user: userId, amount: 25000, is_expense: true, category: 'Makanan',
            date: new Date().toISOString(), note: '', local_id: 900000000 + i,
        });
        times.push(Number(process.hrtime.bigint() - started) / 1e6);
    }
    times.sort((a, b) => a - b);
    console.log(JSON.stringify({ ms: times[Math.floor(times.length / 2)] }));
}

main().catch((e) => {
    console.error(String(e && e.message ? e.message : e));
    process.exit(1);
});
