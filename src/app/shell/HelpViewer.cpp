/*
 * Serves the compiled help pages in two ways: as "What's This?" texts for controls and as pages in
 * a single help window. The first topic lookup scans the pages for numeric anchors and keeps a map
 * from topic to page and text, which the URL and text functions then share. showHelpTopic creates
 * or reuses the viewer, and the viewer turns a topic into a URL for its browser. An unknown topic
 * leads to the contents page but gives an empty text.
 */
#include "app/shell/HelpViewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <map>

// Outside any namespace, as Q_INIT_RESOURCE requires: the help pages live in
// a static library, so their resource must be registered by hand.
static void initHelpResource()
{
    // Registers the pages once, however often it is called. Both topicIndex and the HelpViewer
    // constructor call it, since either may be the first to need the pages.
    static bool registered = false;
    if (!registered) {
        Q_INIT_RESOURCE(Help);
        registered = true;
    }
}

namespace tvx::app {

namespace {

const char* const kHelpFolder = ":/help";
const char* const kContentsPage = "index.html";
const char* const kHelpCaption = "Tallyvox Help";
const char* const kTopicProperty = "helpTopic";

struct TopicEntry {
    QString Page;
    QString Text;
};

QUrl pageUrl(const QString& page)
{
    return QUrl(QStringLiteral("qrc:/help/") + page);
}

// The anchored block's text; for a heading, the paragraph that follows too.
QString topicText(const QTextBlock& block)
{
    QString text = block.text().simplified();
    if (block.blockFormat().headingLevel() > 0) {
        for (QTextBlock next = block.next(); next.isValid(); next = next.next()) {
            // Empty blocks between heading and paragraph are skipped, and the search stops at the
            // first block with text. A heading "Print" followed by "Prints the report." gives the
            // two joined by a line break.
            const QString more = next.text().simplified();
            if (!more.isEmpty()) {
                text += QLatin1Char('\n') + more;
                break;
            }
        }
    }
    return text;
}

// Topic number to page and text, read once from the compiled pages.
const std::map<int, TopicEntry>& topicIndex()
{
    // The lambda runs at the first call only. Later calls return the same map, so pointers into it
    // from findTopic stay valid.
    static const std::map<int, TopicEntry> index = [] {
        initHelpResource();
        std::map<int, TopicEntry> topics;
        const QDir folder(QString::fromLatin1(kHelpFolder));
        for (const QString& page : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(page));
            // A page that cannot be opened is left out, and its topics then count as unknown.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QTextDocument document;
            document.setHtml(QString::fromUtf8(file.readAll()));
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    for (const QString& name : it.fragment().charFormat().anchorNames()) {
                        bool ok = false;
                        const int topic = name.toInt(&ok);
                        // An anchor such as "15038" becomes a topic; "top" fails the conversion,
                        // and 0 is kept out because it stands for the contents page. When two
                        // pages carry the same number, the first by file name wins.
                        if (ok && topic > 0 && !topics.count(topic))
                            topics[topic] = {page, topicText(block)};
                    }
                }
            }
        }
        return topics;
    }();
    return index;
}

const TopicEntry* findTopic(int topic)
{
    const auto& index = topicIndex();
    const auto it = index.find(topic);
    return it == index.end() ? nullptr : &it->second;
}

} // namespace

QUrl helpTopicUrl(int topic)
{
    const TopicEntry* entry = findTopic(topic);
    if (!entry)
        return pageUrl(QString::fromLatin1(kContentsPage));
    QUrl url = pageUrl(entry->Page);
    // The fragment is the anchor's own name, which makes the browser scroll to it.
    url.setFragment(QString::number(topic));
    return url;
}

bool helpTopicExists(int topic) { return findTopic(topic) != nullptr; }

std::vector<int> helpTopics()
{
    std::vector<int> topics;
    // The map is ordered by its key, so the numbers come out ascending without a sort.
    for (const auto& [topic, entry] : topicIndex())
        topics.push_back(topic);
    return topics;
}

QString whatsThisText(int topic)
{
    const TopicEntry* entry = findTopic(topic);
    return entry ? entry->Text : QString();
}

void setHelpTopic(QWidget* widget, int topic)
{
    // The text is copied in at this moment, and an unknown topic leaves the control with an empty
    // one. The number is kept as a property all the same.
    widget->setWhatsThis(whatsThisText(topic));
    widget->setProperty(kTopicProperty, topic);
}

void setHelpTopic(QAction* action, int topic)
{
    action->setWhatsThis(whatsThisText(topic));
    action->setProperty(kTopicProperty, topic);
}

// ---- the help window ---------------------------------------------------------

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    initHelpResource();
    setObjectName(QStringLiteral("TfrmHelpViewer"));
    setWindowTitle(QString::fromLatin1(kHelpCaption));
    // Closing destroys the window; the QPointer in showHelpTopic then turns null, and the next
    // request builds a new viewer.
    setAttribute(Qt::WA_DeleteOnClose);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("tbHelp"));
    m_browser->setOpenExternalLinks(true);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("btnContents"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    // Back and Forward start disabled and follow the browser's signals from then on, as there is
    // no history yet.
    back->setEnabled(false);
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    forward->setObjectName(QStringLiteral("btnForward"));
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(kHelpContents); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    resize(640, 560);
}

void HelpViewer::showTopic(int topic) { m_browser->setSource(helpTopicUrl(topic)); }

void showHelpTopic(QWidget* parent, int topic)
{
    static QPointer<HelpViewer> viewer;
    // Help asked for from a modal dialog must not open behind it, blocked:
    // the viewer then belongs to that dialog while it is open.
    QWidget* modal = QApplication::activeModalWidget();
    if (!viewer)
        viewer = new HelpViewer(modal ? modal : parent ? parent->window() : nullptr);
    else if (modal && modal != viewer && viewer->parentWidget() != modal)
        viewer->setParent(modal, viewer->windowFlags());
    viewer->showTopic(topic);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

} // namespace tvx::app
