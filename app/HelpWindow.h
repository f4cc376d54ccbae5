#pragma once

#include "HelpTopics.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;

// The help viewer's "Rubriques d'aide" window: the topics of a help file under the tabs
// "Sommaire" (the headings), "Index" (the terms the topics define) and "Rechercher" (the
// topics that contain given words), beside the file itself. A file that cannot be shown is
// reported in the window in one sentence.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    enum Tab { Contents, Index, Find };

    explicit HelpWindow(QWidget *owner);
    // Reads `file` afresh, selects `tab` and shows the window in front.
    void Open(const QString &file, Tab tab);

    QLabel *Message;
    QTabWidget *Tabs;
    QListWidget *ContentsList, *IndexList, *FoundList;
    QLineEdit *IndexField, *FindField;
    QPushButton *FindButton;
    QLabel *FoundCount;
    QTextBrowser *Viewer;

private:
    QWidget *BuildContentsTab();
    QWidget *BuildIndexTab();
    QWidget *BuildFindTab();
    void Load(const QString &file);
    void Refuse(const QString &sentence);
    void Fill();
    void ShowTopic(int topic);
    void SeekKeyword(const QString &start);
    void Search();

    QList<HelpTopic> topics_;
};
