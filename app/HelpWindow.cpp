/*
 * Shows a help file in a browser beside three lists that lead into it. Open() calls Load(), which
 * either fills topics_ or ends in Refuse(); both ways go through Fill(), which rebuilds the lists.
 * A list entry stands for a position in topics_, which ShowTopic() turns into a scroll to that
 * topic's anchor. topics_ and the lists therefore have to change together.
 */
#include "HelpWindow.h"

#include "ScreenPlace.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A name as the messages quote it, in guillemets.
QString Guillemets(const QString &file) {
    return QStringLiteral("« %1 »").arg(file);
}

// Moving the current row emits the list's change signal, so selecting a row from code also shows
// its topic. item() is null for a row outside the list.
void Select(QListWidget *list, int row) {
    list->setCurrentRow(row);
    if (QListWidgetItem *item = list->item(row))
        list->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

} // namespace

HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Rubriques d'aide"));
    resize(720, 480);

    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("HelpMessage"));
    Message->setWordWrap(true);
    Message->setTextFormat(Qt::PlainText);
    Message->hide();

    // Created without a parent: the splitter takes it below, and the layout hands the splitter to
    // the window.
    Tabs = new QTabWidget;
    Tabs->addTab(BuildContentsTab(), QStringLiteral("Sommaire"));
    Tabs->addTab(BuildIndexTab(), QStringLiteral("Index"));
    Tabs->addTab(BuildFindTab(), QStringLiteral("Rechercher"));

    Viewer = new QTextBrowser;
    Viewer->setOpenExternalLinks(false);

    auto *splitter = new QSplitter;
    splitter->addWidget(Tabs);
    splitter->addWidget(Viewer);
    // Extra width goes to the viewer alone; the two starting sizes add up to the window's 720.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 460});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addWidget(splitter, 1);
    ScreenPlace::Keep(*this);
}

QWidget *HelpWindow::BuildContentsTab() {
    auto *page = new QWidget;
    ContentsList = new QListWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Cliquez sur une rubrique pour l'afficher.")));
    layout->addWidget(ContentsList);
    // The row serves as the topic's position, since Fill() adds one item per topic in their order.
    // The -1 of an emptied list is turned away by ShowTopic().
    connect(ContentsList, &QListWidget::currentRowChanged, this, &HelpWindow::ShowTopic);
    return page;
}

QWidget *HelpWindow::BuildIndexTab() {
    auto *page = new QWidget;
    IndexField = new QLineEdit;
    IndexList = new QListWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Tapez les premières lettres du mot recherché :")));
    layout->addWidget(IndexField);
    layout->addWidget(IndexList);
    connect(IndexField, &QLineEdit::textChanged, this, &HelpWindow::SeekKeyword);
    // Rows here are sorted keywords, not topics, so the topic's position is read from the item.
    // Clearing the list makes the current item null.
    connect(IndexList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            ShowTopic(item->data(Qt::UserRole).toInt());
    });
    return page;
}

QWidget *HelpWindow::BuildFindTab() {
    auto *page = new QWidget;
    FindField = new QLineEdit;
    FindButton = new QPushButton(QStringLiteral("Rechercher"));
    FoundCount = new QLabel;
    FoundList = new QListWidget;
    auto *field = new QHBoxLayout;
    field->addWidget(FindField, 1);
    field->addWidget(FindButton);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Tapez le ou les mots à rechercher :")));
    layout->addLayout(field);
    layout->addWidget(FoundCount);
    layout->addWidget(FoundList);
    connect(FindField, &QLineEdit::returnPressed, this, &HelpWindow::Search);
    connect(FindButton, &QPushButton::clicked, this, &HelpWindow::Search);
    connect(FoundList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            ShowTopic(item->data(Qt::UserRole).toInt());
    });
    return page;
}

void HelpWindow::Open(const QString &file, Tab tab) {
    Load(file);
    // The enum's value is the tab's index: Contents, Index and Find must stay in the order of the
    // addTab() calls.
    Tabs->setCurrentIndex(tab);
    show();
    raise();
    activateWindow();
    // Focus goes to the field once the window is shown and active, so that the operator can type
    // at once.
    if (tab == Find)
        FindField->setFocus();
    else if (tab == Index)
        IndexField->setFocus();
}

void HelpWindow::Load(const QString &file) {
    // Emptied before the checks, so that a refusal leaves no topics of the file shown before. The
    // next two lines undo an earlier Refuse().
    topics_.clear();
    Message->hide();
    Tabs->setEnabled(true);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return Refuse(QStringLiteral("Le fichier d'aide %1 est introuvable : l'aide ne peut pas "
                                     "être affichée. Faites réinstaller le programme.")
                          .arg(Guillemets(file)));
    QFile source(file);
    // A folder passes the exists() test above, so it is caught here.
    if (info.isDir() || !source.open(QIODevice::ReadOnly))
        return Refuse(QStringLiteral("Le fichier d'aide %1 ne peut pas être lu : vérifiez que "
                                     "c'est bien un fichier et que vous avez le droit de le lire.")
                          .arg(Guillemets(file)));
    const QByteArray bytes = source.readAll();
    // readAll() returns what it got even when reading breaks off midway; only error() tells the
    // difference.
    if (source.error() != QFileDevice::NoError)
        return Refuse(QStringLiteral("Le fichier d'aide %1 ne peut pas être lu jusqu'au bout : "
                                     "il est peut-être abîmé. Faites réinstaller le programme.")
                          .arg(Guillemets(file)));
    const QString html = QString::fromUtf8(bytes);
    topics_ = HelpTopics(html);
    if (topics_.isEmpty())
        return Refuse(QStringLiteral("Le fichier d'aide %1 ne contient aucune rubrique : ce "
                                     "n'est pas l'aide de ce programme. Faites réinstaller le "
                                     "programme.")
                          .arg(Guillemets(file)));
    // setHtml() is given no file name, so relative images and links are looked up in the file's
    // own folder. The path is set first, for the page's loading to use it.
    Viewer->setSearchPaths({info.absolutePath()});
    Viewer->setHtml(html);
    Fill();
}

void HelpWindow::Refuse(const QString &sentence) {
    Message->setText(sentence);
    Message->show();
    Tabs->setEnabled(false);
    // topics_ is empty at each call of Refuse(), so this only empties the lists.
    Fill();
    Viewer->clear();
}

void HelpWindow::Fill() {
    ContentsList->clear();
    IndexList->clear();
    FoundList->clear();
    FoundCount->clear();
    for (const HelpTopic &topic : topics_)
        ContentsList->addItem(topic.title);

    struct Entry {
        QString keyword;
        int topic;
    };
    QList<Entry> entries;
    for (int i = 0; i < topics_.size(); ++i)
        for (const QString &keyword : topics_.at(i).keywords)
            entries.append({keyword, i});
    // Sorted by the folded form, "Écho" stands with the words in "e". Equal keywords stay in the
    // file's order, the sort being stable.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return Folded(a.keyword) < Folded(b.keyword);
    });
    for (const Entry &entry : entries) {
        // A keyword that several topics define gets the topic's title after it, or its rows could
        // not be told apart. "Écho" and "echo" count as the same one, as in the sort.
        const bool shared = std::count_if(entries.begin(), entries.end(), [&](const Entry &e) {
                                return Folded(e.keyword) == Folded(entry.keyword);
                            }) > 1;
        auto *item = new QListWidgetItem(
            shared ? QStringLiteral("%1 (%2)").arg(entry.keyword, topics_.at(entry.topic).title)
                   : entry.keyword);
        item->setData(Qt::UserRole, entry.topic);
        IndexList->addItem(item);
    }
}

void HelpWindow::ShowTopic(int topic) {
    if (topic >= 0 && topic < topics_.size())
        Viewer->scrollToAnchor(topics_.at(topic).anchor);
}

void HelpWindow::SeekKeyword(const QString &start) {
    // Both sides are folded, so "ec" finds "Écho". The first match in sorted order wins, an
    // emptied field goes back to the first row, and a text without a match leaves the selection
    // where it was.
    const QString wanted = Folded(start.trimmed());
    for (int row = 0; row < IndexList->count(); ++row)
        if (Folded(IndexList->item(row)->text()).startsWith(wanted))
            return Select(IndexList, row);
}

void HelpWindow::Search() {
    FoundList->clear();
    const QList<int> found = FindTopics(topics_, FindField->text());
    for (int topic : found) {
        auto *item = new QListWidgetItem(topics_.at(topic).title);
        // The list holds only the topics found, so a row is not a position in topics_; the item
        // carries it.
        item->setData(Qt::UserRole, topic);
        FoundList->addItem(item);
    }
    if (FindField->text().trimmed().isEmpty())
        FoundCount->setText(QStringLiteral("Tapez au moins un mot."));
    else if (found.isEmpty())
        FoundCount->setText(QStringLiteral("Aucune rubrique ne contient ces mots."));
    else
        FoundCount->setText(QStringLiteral("%1 rubrique(s) trouvée(s) :").arg(found.size()));
    // Selecting the first result also shows its topic in the viewer.
    if (!found.isEmpty())
        Select(FoundList, 0);
}
