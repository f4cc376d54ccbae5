#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One topic of a help file: a second-level heading and what follows it up to the next one.
struct HelpTopic {
    QString title;
    QString anchor;       // the heading's id, to scroll the viewer to it
    QStringList keywords; // the terms that the topic defines (<dfn>), for the index
    QString text;         // the topic's plain text, for the search
};

// The topics of an HTML help file, in the file's order. Pure: reads nothing but its argument.
QList<HelpTopic> HelpTopics(const QString &html);

// Indexes of the topics in which every word of `query` begins a word, ignoring case and
// accents; none for a query without words.
QList<int> FindTopics(const QList<HelpTopic> &topics, const QString &query);

// A text as the search and the index compare it: lower case, without accents.
QString Folded(const QString &text);
