#pragma once
// The program's help: HTML pages compiled into the program (docs/help,
// through Help.qrc) and shown in a help window of our own. A help topic is a
// number; it is the name of an anchor on one of the pages. The "What's This?"
// text of a control is the paragraph of the help pages that holds the
// control's topic anchor, so the pop-up and the page never disagree.
//
//   showHelpTopic(this, 15002);               // Help menu, "What's New"
//   showHelpTopic(this, kHelpContents);       // Help menu, "&Contents" (F1)
//   setHelpTopic(statusBar(), 15038);         // "What's This?" for a control

#include <QString>
#include <QUrl>
#include <QWidget>

#include <vector>

class QAction;
class QTextBrowser;

namespace tvx::app {

// The contents page.
inline constexpr int kHelpContents = 0;

// Shows the help window at a topic: the page that holds the topic's anchor,
// scrolled to it; the contents page for kHelpContents or a topic no page holds.
// There is one help window for the program; it is reused, raised, not modal.
void showHelpTopic(QWidget* parent, int topic);

// The address of a topic: "qrc:/help/<page>.html#<topic>", or the contents
// page for kHelpContents and for a topic no page holds.
QUrl helpTopicUrl(int topic);
// Whether one of the help pages holds the topic's anchor.
bool helpTopicExists(int topic);
// Every topic number the help pages hold, ascending.
std::vector<int> helpTopics();
// The "What's This?" text of a topic; empty for a topic no page holds.
QString whatsThisText(int topic);

// Gives a control (or action) the "What's This?" text of topic and keeps the
// number in its "helpTopic" property.
void setHelpTopic(QWidget* widget, int topic);
void setHelpTopic(QAction* action, int topic);

// The help window: a page browser with Contents, Back and Forward.
class HelpViewer final : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    void showTopic(int topic);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace tvx::app
