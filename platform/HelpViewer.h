#pragma once
// Compiled help files (.chm) and the window that shows them. ChmFile reads the container through
// chmlib: its objects, the default topic and the contents and index files named in #SYSTEM, and the
// context numbers of #IVB with #STRINGS. HelpViewer is one top-level window with contents, index and
// search tabs beside a text browser whose links and images resolve inside the file.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct chmFile;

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
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // False for a file chmlib cannot read as a compiled help file (missing, truncated, another format).
    bool open(const QString& path);
    bool isOpen() const { return m_handle != nullptr; }
    QString path() const { return m_path; }

    bool exists(const QString& objectPath) const;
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
    void readSystem();
    void buildWordIndex() const;
    QString existingSuffix(const QString& path) const;

    chmFile* m_handle = nullptr;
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

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    bool open(const QString& chmPath);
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

    QTabWidget* tabs() const { return m_tabs; }
    QTreeWidget* contentsTree() const { return m_contents; }
    QListWidget* indexList() const { return m_index; }
    QLineEdit* searchBox() const { return m_searchBox; }

private:
    void fillNavigation();
    void present();
    void runSearch();

    std::unique_ptr<ChmFile> m_file;
    ChmBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_indexBox = nullptr;
    QListWidget* m_index = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QListWidget* m_results = nullptr;
};

} // namespace platform
