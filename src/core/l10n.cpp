#include "core/l10n.h"

namespace {

thread_local QString t_lang = QStringLiteral("pt");

} // namespace

QString L10n::tr(const char *pt, const char *en, const char *es)
{
    if (t_lang == QLatin1String("es"))
        return QString::fromUtf8(es ? es : en);
    if (t_lang == QLatin1String("en"))
        return QString::fromUtf8(en);
    return QString::fromUtf8(pt);
}

QString L10n::tr(const QString &pt, const QString &en, const QString &es)
{
    if (t_lang == QLatin1String("es"))
        return es.isNull() ? en : es;
    if (t_lang == QLatin1String("en"))
        return en;
    return pt;
}

QString L10n::lang()
{
    return t_lang;
}

void L10n::setLang(const QString &code)
{
    t_lang = code;
}
