/*
 * Cuts an HTML help text into topics at its h2 headings and finds topics by the beginnings of
 * their words. HelpTopics() searches the raw markup and makes plain text only of the pieces it
 * cuts out. FindTopics() passes the query and the topics' text alike through Words(), hence
 * through Folded(), so that both sides compare in one form.
 */
#include "HelpTopics.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

const auto Options =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

QString PlainText(const QString &html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

QStringList Words(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return Folded(text).split(separators, Qt::SkipEmptyParts);
}

} // namespace

QString Folded(const QString &text) {
    // The normal form D splits "é" into "e" and a combining accent, which the loop drops: "Été"
    // gives "ete".
    QString folded;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.toCaseFolded();
}

QList<HelpTopic> HelpTopics(const QString &html) {
    static const QRegularExpression heading(QStringLiteral("<h2\\b([^>]*)>(.*?)</h2\\s*>"),
                                            Options);
    static const QRegularExpression id(QStringLiteral("\\bid\\s*=\\s*[\"']([^\"']*)[\"']"),
                                       Options);
    static const QRegularExpression term(QStringLiteral("<dfn\\b[^>]*>(.*?)</dfn\\s*>"), Options);

    QList<QRegularExpressionMatch> headings;
    for (auto it = heading.globalMatch(html); it.hasNext();)
        headings << it.next();
    QList<HelpTopic> topics;
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const QRegularExpressionMatch &match = headings.at(i);
        // A topic runs to the next heading, the last one to the end of the text; what precedes the
        // first heading belongs to no topic.
        const qsizetype end =
            i + 1 < headings.size() ? headings.at(i + 1).capturedStart() : html.size();
        const QString body = html.mid(match.capturedEnd(), end - match.capturedEnd());
        HelpTopic topic;
        topic.title = PlainText(match.captured(2));
        topic.anchor = id.match(match.captured(1)).captured(1);
        for (auto it = term.globalMatch(body); it.hasNext();)
            topic.keywords << PlainText(it.next().captured(1));
        topic.keywords.removeDuplicates();
        // The title is part of the searched text, so a word found only in the heading matches too.
        topic.text = topic.title + QLatin1Char('\n') + PlainText(body);
        topics << topic;
    }
    return topics;
}

QList<int> FindTopics(const QList<HelpTopic> &topics, const QString &query) {
    const QStringList wanted = Words(query);
    QList<int> found;
    // Without this return, all_of() over no words would be true for each topic.
    if (wanted.isEmpty())
        return found;
    for (int i = 0; i < topics.size(); ++i) {
        const QStringList words = Words(topics.at(i).text);
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const QString &w) {
            return std::any_of(words.begin(), words.end(),
                               [&](const QString &word) { return word.startsWith(w); });
        });
        if (all)
            found << i;
    }
    return found;
}
