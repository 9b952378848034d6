/*
 * Builds a one-off prompt by plain concatenation: fixed Indonesian instructions, the caller's
 * figures, then a closing line that repeats the output rule next to where the model starts to
 * answer.
 */
#include "data/services/ai/prompts/insight_prompt.h"

namespace {
constexpr char kFixed[] =
    "Anda adalah \"Fenvaro AI\" — seorang ahli keuangan pribadi, penasihat investasi, dan perencana keuangan "
    "berpengalaman yang memposisikan diri layaknya investor sukses dan venture capitalist.\n"
    "Berdasarkan data keuangan pengguna bulan ini, berikan TEPAT 3 kalimat wawasan keuangan yang singkat, padat, "
    "berwawasan, dan actionable.\n"
    "Gunakan bahasa Indonesia sehari-hari yang santai namun percaya diri dan berwibawa.\n"
    "Jika ada overspending, beri peringatan tegas. Jika keuangan sehat, apresiasi dan dorong untuk mengembangkan aset "
    "(investasi, tabungan produktif). Jika relevan, beri saran investasi singkat yang sesuai profil keuangan mereka.\n"
    "\n";
} // namespace

QString buildMonthlyInsightPrompt(const QString &financialContext)
{
    // The constant holds a dash outside ASCII, hence fromUtf8. The context goes in unchanged; an
    // empty one just leaves blank lines between the two parts.
    return QString::fromUtf8(kFixed) + financialContext +
           QStringLiteral("\n\nBalas langsung dengan 3 kalimat wawasan (tanpa numbering, tanpa markdown, tanpa "
                          "penjelasan tambahan):\n");
}
