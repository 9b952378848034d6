/*
 * Builds the receipt prompts around one fixed rule text, so a receipt read by OCR and one sent as
 * a picture are asked for the same JSON. The image variant calls the text variant with a marker
 * line in place of the receipt.
 */
#include "data/services/ai/prompts/receipt_prompt.h"

namespace {
// The keys of the JSON object are what the answer is later read by, so a change here must go
// together with the reading side. The cash rule works as "Tunai 100.000" less "Kembali 47.500"
// giving 52500, but a printed TOTAL line wins. The last line opens a triple quote that the builder
// has to close.
constexpr char kFixed[] =
    "Anda adalah AI pencatat keuangan Fenvaro. Di bawah ini adalah TEKS MENTAH hasil OCR sebuah struk belanja (mungkin "
    "berantakan/typo karena OCR). Ekstrak SATU transaksi.\n"
    "\n"
    "═══ ATURAN TOTAL (amount) ═══\n"
    "- Ambil TOTAL AKHIR yang benar-benar dibayar (cari kata: TOTAL, GRAND TOTAL, TOTAL BAYAR, JUMLAH, NET).\n"
    "- JANGAN ambil SUBTOTAL, PPN/PAJAK, DISKON, KEMBALI/KEMBALIAN, TUNAI/CASH, atau harga per item.\n"
    "- Jika ada \"Tunai\" dan \"Kembali\", maka total = Tunai − Kembali. Tapi utamakan baris TOTAL bila ada.\n"
    "- amount = integer Rupiah penuh (titik/koma = pemisah ribuan). Contoh: \"Rp 52.500\" → 52500.\n"
    "- Perbaiki kesalahan OCR umum pada angka (O→0, l/I→1, S→5, B→8).\n"
    "\n"
    "═══ ATURAN isExpense ═══\n"
    "- Struk belanja/pembelian = pengeluaran → isExpense: true (default).\n"
    "- Hanya false jika jelas bukti pemasukan/penjualan.\n"
    "\n"
    "═══ ATURAN KATEGORI ═══\n"
    "Pilih SATU sesuai merchant/item:\n"
    "- Makanan: restoran, cafe, warung, makanan/minuman.\n"
    "- Transportasi: SPBU/bensin, parkir, tol, tiket transport, ojek.\n"
    "- Belanja: minimarket/supermarket (Indomaret, Alfamart, dll), retail, barang.\n"
    "- Hiburan: bioskop, game, streaming, tempat wisata.\n"
    "- Investasi / Gaji: jika relevan.\n"
    "- Lainnya: jika tidak cocok.\n"
    "\n"
    "═══ ATURAN NOTE ═══\n"
    "note: \"<Nama Merchant> • <item utama 2-4 dipisah koma>\" — ringkas, maks 120 karakter.\n"
    "Contoh: \"Indomaret • Susu Ultra, Roti Tawar, Sabun\" atau \"Kopi Kenangan • Es Kopi Susu x2\".\n"
    "Jika item tak terbaca, cukup nama merchant. Jika merchant tak jelas, tulis \"Struk Belanja\".\n"
    "\n"
    "═══ ATURAN DATE ═══\n"
    "date: tanggal transaksi pada struk dalam format YYYY-MM-DD. Kosongkan jika tidak ada.\n"
    "\n"
    "═══ OUTPUT ═══\n"
    "Jika BUKAN struk / tidak ada total sama sekali:\n"
    "{\"invalid\": true}\n"
    "\n"
    "Jika VALID, balas HANYA JSON (tanpa markdown):\n"
    "{\"amount\": <integer>, \"isExpense\": <boolean>, \"category\": \"<string>\", \"note\": \"<string>\", \"date\": "
    "\"<YYYY-MM-DD atau kosong>\", \"invalid\": false}\n"
    "\n"
    "TEKS STRUK OCR:\n"
    "\"\"\"\n";
} // namespace

QString buildReceiptExtractionPrompt(const QString &receiptText)
{
    // Closes the quote opened at the end of the constant, so the receipt stands apart from the
    // rules. The text is inserted as it is.
    return QString::fromUtf8(kFixed) + receiptText + QStringLiteral("\n\"\"\"\n");
}

QString buildReceiptImageExtractionPrompt()
{
    // The bracketed line fills the quoted block and points the model to the picture; left empty,
    // the block would read like a receipt without a total, which the rules answer with "invalid".
    return buildReceiptExtractionPrompt(
        QStringLiteral("[GAMBAR STRUK DIKIRIM LANGSUNG — BACA DARI GAMBAR, BUKAN TEKS INI]"));
}
