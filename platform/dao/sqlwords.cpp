// The words of the program's SQL.
#include "platform/dao/internal.h"

namespace platform::dao {

// Scans the SQL once and returns each identifier or keyword span with its parenthesis depth.
// Quoted text, bracketed names, comments and numbers are skipped whole. When commas is given, the
// positions of commas at depth 0 are recorded too.
std::vector<SqlWord> sqlWords(const QString& sql, std::vector<qsizetype>* commas) {
    std::vector<SqlWord> words;
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Starts just past the opening character. For ' and " a doubled quote, as in 'it''s', is an
    // escape and does not close the span. It leaves i one past the closing character; an unclosed
    // span runs to the end of the text.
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
            // The newline itself is left for the final branch to step over.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c == u',') {
            if (commas && depth == 0) commas->push_back(i);
            ++i;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            // A word right after a dot is not listed, so in "t.True" only t is reported and the
            // member name is never taken as a keyword.
            if (start == 0 || sql[start - 1] != u'.') words.push_back({start, i - start, depth});
        } else if (c.isDigit()) {
            // A number is consumed with its letters and dots, so 12.5 or 1e5 yields no word.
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
    // Replacements go from last to first so the offsets of earlier words stay valid while the text
    // changes length; "(-1)" is longer than TRUE.
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (isWord(sql, *it, "TRUE"))
            out.replace(it->start, it->length, QStringLiteral("(-1)"));
        else if (isWord(sql, *it, "FALSE"))
            out.replace(it->start, it->length, QStringLiteral("0"));
    }
    return out;
}

// Finds the first FROM and the last ORDER BY at depth 0, then splits the ORDER BY clause at
// top-level commas, stopping at LIMIT.
std::vector<OrderTerm> orderTerms(const QString& sql, qsizetype* fromAt, qsizetype* orderAt) {
    std::vector<qsizetype> commas;
    const std::vector<SqlWord> words = sqlWords(sql, &commas);
    *fromAt = -1;
    *orderAt = -1;
    size_t first = words.size(); // the first word of the ORDER BY terms
    for (size_t w = 0; w < words.size(); ++w) {
        if (words[w].depth != 0) continue;
        if (*fromAt < 0 && isWord(sql, words[w], "FROM")) *fromAt = words[w].start;
        // The loop does not stop at a match, so a later ORDER BY at depth 0 replaces an earlier
        // one.
        if (w + 1 < words.size() && isWord(sql, words[w], "ORDER") && isWord(sql, words[w + 1], "BY")) {
            *orderAt = words[w].start;
            first = w + 2;
        }
    }
    std::vector<OrderTerm> terms;
    if (*orderAt < 0) return terms;
    // The clause ends at LIMIT or at the end of the text.
    qsizetype end = sql.size();
    for (size_t w = first; w < words.size(); ++w)
        if (words[w].depth == 0 && isWord(sql, words[w], "LIMIT")) {
            end = words[w].start;
            break;
        }
    while (end > 0 && (sql[end - 1].isSpace() || sql[end - 1] == u';'))
        --end;
    // The first term starts right after BY.
    qsizetype start = words[first - 1].start + words[first - 1].length;
    size_t w = first;
    // w is shared across calls and only moves forward, so each word is looked at once over all the
    // terms.
    auto closeTerm = [&](qsizetype termEnd) {
        OrderTerm t{start, termEnd, false};
        // The expression stops at the term's own words: COLLATE, ASC or DESC, NULLS FIRST or LAST.
        for (; w < words.size() && words[w].start < termEnd; ++w) {
            if (words[w].depth != 0) continue;
            if (isWord(sql, words[w], "COLLATE")) t.collated = true;
            // The first COLLATE, ASC, DESC or NULLS cuts the expression short. For "name COLLATE
            // NOCASE DESC" the expression is "name" and collated is true.
            if (t.end == termEnd && (isWord(sql, words[w], "COLLATE") || isWord(sql, words[w], "ASC") ||
                                     isWord(sql, words[w], "DESC") || isWord(sql, words[w], "NULLS")))
                t.end = words[w].start;
        }
        while (t.start < t.end && sql[t.start].isSpace())
            ++t.start;
        while (t.end > t.start && sql[t.end - 1].isSpace())
            --t.end;
        terms.push_back(t);
    };
    for (const qsizetype comma : commas) {
        // Commas outside the clause, such as those in the select list, are ignored.
        if (comma < start || comma >= end) continue;
        closeTerm(comma);
        start = comma + 1;
    }
    closeTerm(end);
    return terms;
}

} // namespace platform::dao
