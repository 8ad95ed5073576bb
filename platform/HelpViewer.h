#pragma once
// Compiled help files (.chm) and the window that shows them. ChmFile holds every object of a file as
// the help reader program hands them back (HelpReader.h; chmlib never runs inside the program), and
// finds in them the default topic and the contents and index files named in #SYSTEM, and the context
// numbers of #IVB with #STRINGS. HelpViewer is one top-level window with contents, index and search
// tabs beside a text browser whose links and images resolve inside the file; only web and mail
// addresses leave it, for the desktop's browser or mail program.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QPushButton;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {

// One entry of a contents (.hhc) or index (.hhk) sitemap.
struct SitemapEntry {
    QString name;
    QString local; // object path inside the file, starting with "/"
    int depth = 0;
};

class ChmFile {
public:
    ChmFile() = default;
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // False for a file the reader cannot take as a compiled help file (missing, truncated, damaged,
    // another format); `why` then says what went wrong.
    bool open(const QString& path, QString* why = nullptr);
    // Takes the objects from a reader's answer (HelpReaderProtocol.h) as the file at `path`; False,
    // with nothing kept, for an answer that is malformed or cut short or has no #SYSTEM object.
    bool load(const QString& path, const QByteArray& answer);
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }

    bool exists(const QString& objectPath) const; // letter case ignored, as in the container
    QByteArray read(const QString& objectPath) const; // empty when missing
    QStringList objects() const;                      // every object path, "/" first
    QStringList topics() const;                       // the .htm and .html objects

    QString title() const { return m_title; }
    // The default topic: #SYSTEM entry 2, else the first entry of the contents; empty when neither.
    QString defaultTopic() const;
    std::vector<SitemapEntry> contents() const;
    std::vector<SitemapEntry> index() const;
    // The topic of a context number, through #IVB and #STRINGS; empty when unknown.
    QString topicForContext(quint32 id) const;
    // Index entries whose keyword equals the text (letter case ignored).
    QStringList keywordTopics(const QString& keyword) const;
    // Topics whose "ALink Name" objects hold the name.
    QStringList alinkTopics(const QString& name) const;
    // Topics holding every word of the query (letter case ignored), in object order.
    QStringList search(const QString& query) const;
    // The text of a topic without its markup.
    QString topicText(const QString& topic) const;
    // A relative link from a topic to an object path ("/a/b.html" from "/a/c.html" and "../x.png").
    static QString resolve(const QString& fromTopic, const QString& link);

    static std::vector<SitemapEntry> parseSitemap(const QByteArray& html);

private:
    void clear();
    void readSystem();
    void buildWordIndex() const;
    QString existingSuffix(const QString& path) const;
    int find(const QString& objectPath) const;

    struct Object {
        QString path;
        QByteArray data;
    };
    bool m_open = false;
    std::vector<Object> m_objects;   // in the container's order
    QHash<QString, int> m_byName;    // lower-cased path -> object
    QString m_path;
    QString m_title, m_defaultTopic, m_contentsFile, m_indexFile;
    mutable QHash<QString, QSet<int>> m_words; // word -> topic numbers
    mutable QStringList m_topicList;
    mutable bool m_indexed = false;
};

// The topic view: resolves every relative address against the current topic inside the file.
class ChmBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit ChmBrowser(QWidget* parent = nullptr) : QTextBrowser(parent) {}
    void setFile(ChmFile* file) { m_file = file; }
    QVariant loadResource(int type, const QUrl& name) override;
    // Addresses asked for that the file lacks (tests check that none are).
    QStringList missing;

private:
    ChmFile* m_file = nullptr;
};

// The window's own captions, in the interface language of the program (English by default).
struct HelpViewerTexts {
    QString back = QStringLiteral("&Back");
    QString forward = QStringLiteral("&Forward");
    QString home = QStringLiteral("&Home");
    QString contents = QStringLiteral("&Contents");
    QString index = QStringLiteral("In&dex");
    QString search = QStringLiteral("&Search");
    QString listTopics = QStringLiteral("&List Topics");
};

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    void setTexts(const HelpViewerTexts& texts);
    // The window the help is asked for from: the help window first opens on its screen, over it.
    void setAnchor(QWidget* window) { m_anchor = window; }

    bool open(const QString& chmPath, QString* why = nullptr);
    ChmFile& file() { return *m_file; }
    ChmBrowser* browser() const { return m_browser; }
    QString currentTopic() const;

    // Each shows the window and raises it.
    bool showTopic(const QString& topic); // False when the file lacks it
    void showDefaultTopic();
    void showContents();
    void showIndex(const QString& keyword = {});
    void showSearch(const QString& query = {});
    QStringList searchResults() const;
    // A link of the topic shown, as the browser reports a click on it: a topic of the file opens here,
    // an http, https or mailto address goes to the desktop.
    void followLink(const QUrl& link);

    QTabWidget* tabs() const { return m_tabs; }
    QTreeWidget* contentsTree() const { return m_contents; }
    QListWidget* indexList() const { return m_index; }
    QLineEdit* searchBox() const { return m_searchBox; }

    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* homeAction() const { return m_home; }
    QPushButton* listTopicsButton() const { return m_listTopics; }

    // Where a window of `wanted` size opens: its size bounded by the screen's free area, its frame
    // centred over the anchor window (or the screen) and moved wholly inside the free area.
    static QRect placement(const QSize& wanted, const QRect& available, const QRect& anchor, const QMargins& frame);

private:
    void fillNavigation();
    void present();
    void runSearch();
    void place();

    std::unique_ptr<ChmFile> m_file;
    ChmBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_indexBox = nullptr;
    QListWidget* m_index = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QListWidget* m_results = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_home = nullptr;
    QPushButton* m_listTopics = nullptr;
    QPointer<QWidget> m_anchor;
    bool m_placed = false;
    bool m_pageShown = false; // a topic of the open file is in view
};

} // namespace platform
