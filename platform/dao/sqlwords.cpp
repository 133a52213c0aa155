// The words of the program's SQL.
#include "platform/dao/internal.h"

namespace platform::dao {

std::vector<SqlWord> sqlWords(const QString& sql) {
    std::vector<SqlWord> words;
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipTo = [&](QChar close) {
        for (++i; i < n; ++i) {
            if (sql[i] != close) continue;
            if ((close == u'\'' || close == u'"') && i + 1 < n && sql[i + 1] == close) {
                ++i;
                continue;
            }
            break;
        }
        ++i;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            skipTo(c);
        } else if (c == u'[') {
            skipTo(u']');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            if (start == 0 || sql[start - 1] != u'.') words.push_back({start, i - start, depth});
        } else if (c.isDigit()) {
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'.'))
                ++i;
        } else {
            ++i;
        }
    }
    return words;
}

bool isWord(const QString& sql, const SqlWord& w, const char* word) {
    return QStringView(sql).mid(w.start, w.length).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The yes/no literals True and False are the stored -1 and 0.
QString withYesNoLiterals(const QString& sql, const std::vector<SqlWord>& words) {
    QString out = sql;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (isWord(sql, *it, "TRUE"))
            out.replace(it->start, it->length, QStringLiteral("(-1)"));
        else if (isWord(sql, *it, "FALSE"))
            out.replace(it->start, it->length, QStringLiteral("0"));
    }
    return out;
}

} // namespace platform::dao
