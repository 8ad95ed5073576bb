/*
 * Shows a compiled help file in a window with contents, index and search beside the topic. ChmFile
 * has the reader process unpack the container, checks the answer record by record and keeps the
 * objects in memory, where lookups go through one map of lower-case paths. HelpViewer fills its
 * lists from ChmFile and shows topics under chm: addresses, which ChmBrowser::loadResource turns
 * back into lookups in the same ChmFile. A file has to be opened before a topic can be shown; the
 * word index waits for the first search.
 */
#include "platform/HelpViewer.h"

#include "platform/HelpReader.h"
#include "platform/HelpReaderProtocol.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QScreen>
#include <QWindow>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace platform {

namespace {

// Gives object paths one spelling: "html\a.htm" becomes "/html/a.htm". Letter case stays as it is;
// find() folds it.
QString normalise(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    return path;
}

// A topic address without its "#anchor" (internal objects such as "/#SYSTEM" start with "#" instead).
QString withoutAnchor(QString path)
{
    // "a.htm#top" is cut to "a.htm". The search starts at 1 and a "#" right after a slash is kept,
    // so both "#SYSTEM" and "/#SYSTEM" come back whole.
    const int hash = path.indexOf(QLatin1Char('#'), 1);
    if (hash > 0 && path[hash - 1] != QLatin1Char('/')) path.truncate(hash);
    return path;
}

QString decodeHtml(const QByteArray& data)
{
    // A declared encoding wins; without one the data is taken as UTF-8 if every byte fits. Latin-1
    // comes last because it accepts any byte and so could not be told apart from a wrong guess.
    if (auto encoding = QStringConverter::encodingForHtml(data)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    if (!utf8.hasError()) return text;
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin.decode(data);
}

bool isTopic(const QString& path)
{
    return path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

QString plainText(const QString& html)
{
    static const QRegularExpression blocks(QStringLiteral("<(script|style)[^>]*>.*?</\\1>"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
    QString t = html;
    // Scripts and styles go with their content before the tags do; with the tags gone first, their
    // code would be left behind as text and be found by searches.
    t.remove(blocks);
    // A space rather than nothing, so that "one<br>two" stays two words.
    t.replace(tags, QStringLiteral(" "));
    QRegularExpressionMatch m;
    while ((m = numeric.match(t)).hasMatch()) t.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // The ampersand comes last: "&amp;lt;" has to end as the text "&lt;", and decoded first it
    // would turn into "<".
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t.simplified();
}

QStringList words(const QString& text)
{
    // Splits the topics and the query alike, so both sides of a search agree on what a word is:
    // "Print-Run 2" gives "print", "run" and "2". Accented letters count as word characters.
    static const QRegularExpression split(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.toLower().split(split, Qt::SkipEmptyParts);
}

quint32 le32(const QByteArray& data, int at)
{
    // Gives 0 beyond the end, which looks the same as a stored 0; a caller that must tell them
    // apart checks the size first, as load() does. The bytes 01 02 00 00 read as 513.
    if (at < 0 || at + 4 > data.size()) return 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

// ---- ChmFile ---------------------------------------------------------------------------------------

void ChmFile::clear()
{
    m_open = false;
    m_objects.clear();
    m_byName.clear();
    m_path.clear();
    m_title.clear();
    m_defaultTopic.clear();
    m_contentsFile.clear();
    m_indexFile.clear();
    m_words.clear();
    m_topicList.clear();
    // The word index holds positions in m_topicList, so words, list and flag are reset together. A
    // flag left set would keep the next file's index from being built.
    m_indexed = false;
}

bool ChmFile::open(const QString& path, QString* why)
{
    // A failed open leaves no file open, not even the one before. m_path may already name the
    // failed file, so the path alone does not tell that a file is open.
    clear();
    m_path = path;
    QFile probe(path);
    // The container starts with its signature; anything else is not handed to the reader.
    if (!probe.open(QIODevice::ReadOnly) || probe.read(4) != "ITSF") {
        if (why) *why = QStringLiteral("not a compiled help file");
        return false;
    }
    probe.close();
    const std::optional<QByteArray> answer = runHelpReader(path, why);
    if (!answer) return false;
    if (!load(path, *answer)) {
        if (why) *why = QStringLiteral("the help reader's answer is malformed");
        return false;
    }
    return true;
}

// Takes the answer apart without starting the reader. The layout and the bounds come from
// HelpReaderProtocol.h and have to change together with it.
bool ChmFile::load(const QString& path, const QByteArray& answer)
{
    clear();
    m_path = path;
    const qsizetype magic = qsizetype(sizeof helpreader::Magic);
    if (answer.size() > qsizetype(helpreader::MaxAnswerSize) || !answer.startsWith(QByteArray(helpreader::Magic, magic)))
        return false;
    qsizetype at = magic;
    // Filled aside and moved into the members only after the end mark, so an answer refused
    // halfway leaves no partial list.
    std::vector<Object> objects;
    QHash<QString, int> byName;
    for (;;) {
        if (at + 4 > answer.size()) return false;
        const quint32 pathLength = le32(answer, int(at));
        at += 4;
        // Tested before the range check, which would refuse the mark as a far too long path. Bytes
        // after the mark make the whole answer invalid.
        if (pathLength == helpreader::EndMark) {
            if (at != answer.size()) return false;
            break;
        }
        // Compares with the bytes that are left instead of adding to the position: with 10 bytes
        // left, a length of 12 is refused before anything is read.
        if (pathLength == 0 || pathLength > helpreader::MaxPathLength || pathLength > quint64(answer.size() - at)) return false;
        const QString objectPath = QString::fromUtf8(answer.constData() + at, qsizetype(pathLength));
        at += pathLength;
        if (at + 4 > answer.size()) return false;
        const quint32 length = le32(answer, int(at));
        at += 4;
        if (length > helpreader::MaxObjectSize || length > quint64(answer.size() - at)) return false;
        if (objects.size() >= helpreader::MaxObjects) return false;
        // The container finds the first of two names that differ in letter case only.
        const QString key = objectPath.toLower();
        if (!byName.contains(key)) {
            byName.insert(key, int(objects.size()));
            objects.push_back({objectPath, answer.mid(at, length)});
        }
        // The data of a skipped duplicate is stepped over too, or the next length would be read
        // from the middle of it.
        at += length;
    }
    m_objects = std::move(objects);
    m_byName = std::move(byName);
    // Needs the members moved in just above, since exists() looks in m_byName. Without this object
    // the answer is refused even when its records are well formed.
    if (!exists(QStringLiteral("/#SYSTEM"))) {
        clear();
        return false;
    }
    m_open = true;
    readSystem();
    return true;
}

// The position in m_objects, or -1. The key is folded the same way as in load(), so "Html\A.htm"
// finds "/html/a.htm".
int ChmFile::find(const QString& objectPath) const { return m_byName.value(normalise(objectPath).toLower(), -1); }

bool ChmFile::exists(const QString& objectPath) const { return find(objectPath) >= 0; }

QByteArray ChmFile::read(const QString& objectPath) const
{
    // A missing object and an empty one both give an empty array; exists() tells them apart.
    const int i = find(objectPath);
    return i < 0 ? QByteArray() : m_objects[size_t(i)].data;
}

QStringList ChmFile::objects() const
{
    // Only the file's own objects: the container's internal ones ("/#SYSTEM", "/$FIftiMain") are not listed.
    QStringList out;
    for (const Object& o : m_objects)
        if (o.path.startsWith(QLatin1Char('/')) && !o.path.startsWith(QLatin1String("/#")) && !o.path.startsWith(QLatin1String("/$")))
            out << o.path;
    return out;
}

QStringList ChmFile::topics() const
{
    QStringList out;
    for (const QString& p : objects())
        if (isTopic(p)) out << p;
    return out;
}

void ChmFile::readSystem()
{
    const QByteArray sys = read(QStringLiteral("/#SYSTEM"));
    int at = 4; // version
    // Each record is a 16-bit code, a 16-bit length and the data, low byte first: 03 00 05 00
    // announces a title of 5 bytes.
    while (at + 4 <= sys.size()) {
        const int code = uchar(sys[at]) | uchar(sys[at + 1]) << 8;
        const int length = uchar(sys[at + 2]) | uchar(sys[at + 3]) << 8;
        at += 4;
        // A record that runs past the end stops the reading; the values found before it stay.
        if (at + length > sys.size()) break;
        QByteArray value = sys.mid(at, length);
        // The text ends at its first zero byte even if the record goes on.
        const int nul = value.indexOf('\0');
        if (nul >= 0) value.truncate(nul);
        const QString text = QString::fromLatin1(value);
        switch (code) {
        case 0: m_contentsFile = text; break;
        case 1: m_indexFile = text; break;
        case 2: m_defaultTopic = text; break;
        case 3: m_title = text; break;
        default: break;
        }
        at += length;
    }
}

QString ChmFile::defaultTopic() const
{
    if (!m_defaultTopic.isEmpty() && exists(m_defaultTopic)) return normalise(m_defaultTopic);
    // Otherwise the first contents entry with a target is taken, passing over headings that have
    // none. Its existence is not checked here; showTopic() does that.
    for (const SitemapEntry& e : contents())
        if (!e.local.isEmpty()) return e.local;
    return {};
}

std::vector<SitemapEntry> ChmFile::parseSitemap(const QByteArray& data)
{
    std::vector<SitemapEntry> out;
    const QString html = decodeHtml(data);
    static const QRegularExpression token(QStringLiteral("<(/?)ul\\b[^>]*>|<object\\b[^>]*>(.*?)</object>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression param(QStringLiteral("<param\\s+name\\s*=\\s*\"([^\"]*)\"\\s+value\\s*=\\s*\"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    // Starts at -1 so that the first list opens level 0. For <ul> A <ul> B </ul> C the depths are
    // A 0, B 1, C 0.
    int depth = -1;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(0).startsWith(QLatin1String("<obj"), Qt::CaseInsensitive)) {
            depth += m.captured(1).isEmpty() ? 1 : -1;
            continue;
        }
        SitemapEntry e;
        // An object outside any list would have depth -1 and is put on the top level.
        e.depth = std::max(depth, 0);
        for (auto p = param.globalMatch(m.captured(2)); p.hasNext();) {
            const auto pm = p.next();
            const QString name = pm.captured(1).toLower();
            QString value = pm.captured(2);
            value.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&quot;"), QLatin1String("\""));
            // The first value of each kind counts; later names and targets in the same object are
            // ignored.
            if (name == QLatin1String("name") && e.name.isEmpty()) e.name = value;
            else if (name == QLatin1String("local") && e.local.isEmpty()) e.local = normalise(withoutAnchor(value));
        }
        // An object without a name has nothing to show in a list and is dropped, whatever else it
        // carries.
        if (!e.name.isEmpty()) out.push_back(e);
    }
    return out;
}

// Parsed anew at each call, so a caller that needs the entries more than once should keep them. No
// contents file named in "/#SYSTEM" means an empty list.
std::vector<SitemapEntry> ChmFile::contents() const
{
    return m_contentsFile.isEmpty() ? std::vector<SitemapEntry>{} : parseSitemap(read(m_contentsFile));
}

std::vector<SitemapEntry> ChmFile::index() const
{
    return m_indexFile.isEmpty() ? std::vector<SitemapEntry>{} : parseSitemap(read(m_indexFile));
}

QString ChmFile::existingSuffix(const QString& path) const
{
    // Compilers store the alias target as written in the project, sometimes with the folder the
    // project was compiled in: the object is the longest tail of the path the file holds.
    QString p = normalise(path);
    while (!p.isEmpty()) {
        if (exists(p)) return p;
        // Searching from 1 skips the leading slash, so each round drops one folder:
        // "C:\proj\html\a.htm" is tried as "/C:/proj/html/a.htm", "/proj/html/a.htm" and
        // "/html/a.htm". The first hit is the longest tail.
        const int next = p.indexOf(QLatin1Char('/'), 1);
        if (next < 0) break;
        p = p.mid(next);
    }
    return {};
}

QString ChmFile::topicForContext(quint32 id) const
{
    const QByteArray ivb = read(QStringLiteral("/#IVB"));
    const QByteArray strings = read(QStringLiteral("/#STRINGS"));
    // The stored length is cut to what the object really holds. When "/#IVB" is absent le32()
    // gives 0, and the loop does not run.
    const int length = int(std::min<quint32>(le32(ivb, 0), quint32(ivb.size() - 4)));
    // Pairs of a context number and an offset into "/#STRINGS", 8 bytes each, after the 4 length
    // bytes. A length of 16 gives pairs at 4 and 12.
    for (int at = 4; at + 8 <= 4 + length; at += 8) {
        if (le32(ivb, at) != id) continue;
        const quint32 offset = le32(ivb, at + 4);
        // An offset beyond the strings ends the lookup without a topic; later pairs are not tried.
        if (offset >= quint32(strings.size())) return {};
        const int end = strings.indexOf('\0', int(offset));
        return existingSuffix(QString::fromLatin1(strings.mid(int(offset), end < 0 ? -1 : end - int(offset))));
    }
    return {};
}

QStringList ChmFile::keywordTopics(const QString& keyword) const
{
    QStringList out;
    const QString k = keyword.trimmed();
    // The whole entry is compared regardless of letter case, so "print" does not find "Print run".
    // Targets come in index order, each once.
    for (const SitemapEntry& e : index())
        if (e.name.compare(k, Qt::CaseInsensitive) == 0 && !e.local.isEmpty() && !out.contains(e.local)) out << e.local;
    return out;
}

QStringList ChmFile::alinkTopics(const QString& name) const
{
    static const QRegularExpression alink(QStringLiteral("<param\\s+name\\s*=\\s*\"ALink Name\"\\s+value\\s*=\\s*\"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // Reads and decodes every topic at each call, as nothing is kept between calls. One parameter
    // may hold several names, parted by semicolons.
    for (const QString& topic : topics()) {
        const QString html = decodeHtml(read(topic));
        for (auto it = alink.globalMatch(html); it.hasNext();) {
            const QStringList names = it.next().captured(1).split(QLatin1Char(';'));
            for (const QString& n : names)
                if (n.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0 && !out.contains(topic)) out << topic;
        }
    }
    return out;
}

QString ChmFile::topicText(const QString& topic) const { return plainText(decodeHtml(read(topic))); }

void ChmFile::buildWordIndex() const
{
    // The index is built once for each opened file, by the first search that has a word in it;
    // that search takes the longest.
    if (m_indexed) return;
    m_topicList = topics();
    for (int i = 0; i < m_topicList.size(); ++i)
        for (const QString& w : words(topicText(m_topicList[i]))) m_words[w].insert(i);
    m_indexed = true;
}

QStringList ChmFile::search(const QString& query) const
{
    const QStringList wanted = words(query);
    if (wanted.isEmpty()) return {};
    buildWordIndex();
    // A topic has to hold all the words: sets {0, 2, 5} and {2, 5, 7} leave {2, 5}. A word found
    // nowhere has an empty set and ends the loop. Whole words are matched, so "print" does not
    // find "printer".
    QSet<int> hits = m_words.value(wanted.first());
    for (int i = 1; i < wanted.size() && !hits.isEmpty(); ++i) hits.intersect(m_words.value(wanted[i]));
    QList<int> order(hits.begin(), hits.end());
    // A QSet has no order of its own; sorting the positions brings back the order of the topics in
    // the file.
    std::sort(order.begin(), order.end());
    QStringList out;
    for (int i : order) out << m_topicList[i];
    return out;
}

QString ChmFile::resolve(const QString& fromTopic, const QString& link)
{
    QUrl base;
    base.setScheme(QStringLiteral("chm"));
    base.setPath(normalise(fromTopic));
    // From "/html/a.htm" the link "../img/b.gif" leads to "/img/b.gif". Only the path is returned,
    // so an anchor is lost.
    return base.resolved(QUrl(link)).path();
}

// ---- ChmBrowser ------------------------------------------------------------------------------------

QVariant ChmBrowser::loadResource(int type, const QUrl& name)
{
    if (!m_file) return {};
    // Pictures and style sheets are named relative to the topic, so they are resolved against the
    // address shown.
    const QUrl full = name.isRelative() ? source().resolved(name) : name;
    if (!full.scheme().isEmpty() && full.scheme() != QLatin1String("chm")) return QTextBrowser::loadResource(type, name);
    const QString path = full.path();
    const QByteArray data = m_file->read(path);
    // Empty data alone is no sign of a missing object, as a file may hold an empty one.
    if (data.isEmpty() && !m_file->exists(path)) {
        missing << path;
        return {};
    }
    // Text has to be decoded here, where the encoding is worked out; pictures go on as raw bytes.
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource) return decodeHtml(data);
    return data;
}

// ---- HelpViewer ------------------------------------------------------------------------------------

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), m_file(std::make_unique<ChmFile>())
{
    setObjectName(QStringLiteral("HelpViewer"));
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    m_browser = new ChmBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpTopic"));
    // The browser borrows the object. open() refills this same ChmFile, so the pointer is set once
    // and stays valid across files.
    m_browser->setFile(m_file.get());
    // Every link comes here: the browser alone would hand even a link to another topic to the desktop.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    QAction* back = m_back = bar->addAction(QIcon::fromTheme(QStringLiteral("go-previous")), QString(), m_browser, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    QAction* forward = m_forward = bar->addAction(QIcon::fromTheme(QStringLiteral("go-next")), QString(), m_browser, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    m_home = bar->addAction(QIcon::fromTheme(QStringLiteral("go-home")), QString(), this, &HelpViewer::showDefaultTopic);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // The signals above report changes only, so the state before the first topic is set by hand.
    back->setEnabled(false);
    forward->setEnabled(false);
    layout->addWidget(bar);

    // The pages are added as contents, index, search. setTexts() and the show methods address them
    // by the numbers 0, 1 and 2, so a new order has to be carried over there.
    m_tabs = new QTabWidget(this);
    m_contents = new QTreeWidget(m_tabs);
    m_contents->setHeaderHidden(true);
    m_tabs->addTab(m_contents, QString());
    auto* indexPage = new QWidget(m_tabs);
    auto* il = new QVBoxLayout(indexPage);
    m_indexBox = new QLineEdit(indexPage);
    m_index = new QListWidget(indexPage);
    il->addWidget(m_indexBox);
    il->addWidget(m_index);
    m_tabs->addTab(indexPage, QString());
    auto* searchPage = new QWidget(m_tabs);
    auto* sl = new QVBoxLayout(searchPage);
    auto* row = new QHBoxLayout;
    m_searchBox = new QLineEdit(searchPage);
    auto* go = m_listTopics = new QPushButton(searchPage);
    row->addWidget(m_searchBox);
    row->addWidget(go);
    m_results = new QListWidget(searchPage);
    sl->addLayout(row);
    sl->addWidget(m_results);
    m_tabs->addTab(searchPage, QString());

    auto* split = new QSplitter(this);
    split->addWidget(m_tabs);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    // Shared by all the lists. A heading without a target does nothing when chosen.
    auto openItem = [this](const QString& local) {
        if (!local.isEmpty()) showTopic(local);
    };
    // Activation serves the keyboard, the click below a single press of the mouse; the other lists
    // are wired the same way.
    connect(m_contents, &QTreeWidget::itemActivated, this, [openItem](QTreeWidgetItem* item) { openItem(item->data(0, Qt::UserRole).toString()); });
    connect(m_contents, &QTreeWidget::itemClicked, this, [openItem](QTreeWidgetItem* item) { openItem(item->data(0, Qt::UserRole).toString()); });
    connect(m_index, &QListWidget::itemActivated, this, [openItem](QListWidgetItem* item) { openItem(item->data(Qt::UserRole).toString()); });
    connect(m_index, &QListWidget::itemClicked, this, [openItem](QListWidgetItem* item) { openItem(item->data(Qt::UserRole).toString()); });
    connect(m_indexBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        for (int i = 0; i < m_index->count(); ++i)
            if (m_index->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
                m_index->setCurrentRow(i);
                break;
            }
    });
    connect(m_indexBox, &QLineEdit::returnPressed, this, [this, openItem] {
        if (QListWidgetItem* item = m_index->currentItem()) openItem(item->data(Qt::UserRole).toString());
    });
    connect(m_searchBox, &QLineEdit::returnPressed, this, &HelpViewer::runSearch);
    connect(go, &QPushButton::clicked, this, &HelpViewer::runSearch);
    connect(m_results, &QListWidget::itemActivated, this, [openItem](QListWidgetItem* item) { openItem(item->data(Qt::UserRole).toString()); });
    connect(m_results, &QListWidget::itemClicked, this, [openItem](QListWidgetItem* item) { openItem(item->data(Qt::UserRole).toString()); });
    setTexts({});
}

void HelpViewer::setTexts(const HelpViewerTexts& texts)
{
    m_back->setText(texts.back);
    m_forward->setText(texts.forward);
    m_home->setText(texts.home);
    m_tabs->setTabText(0, texts.contents);
    m_tabs->setTabText(1, texts.index);
    m_tabs->setTabText(2, texts.search);
    m_listTopics->setText(texts.listTopics);
}

HelpViewer::~HelpViewer() = default;

bool HelpViewer::open(const QString& chmPath, QString* why)
{
    // Asking again for the open file costs nothing and keeps the page and the history; the file is
    // not read anew.
    if (m_file->isOpen() && m_file->path() == chmPath) return true;
    // The reader runs in its own process and may take up to its time limit on a damaged file.
    const bool busy = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = m_file->open(chmPath, why);
    // Comes before the failure return: override cursors are stacked, and one left behind would
    // stay for the whole program.
    if (busy) QApplication::restoreOverrideCursor();
    if (!opened) return false;
    setWindowTitle(m_file->title().isEmpty() ? QFileInfo(chmPath).fileName() : m_file->title());
    // The page of the file before goes with it. Every help file starts on a topic of the same name, and
    // the browser takes a topic it already shows for the one asked for: emptied, it loads the topic
    // (and its pictures) again from this file.
    m_browser->clear();
    m_browser->clearHistory();
    m_browser->missing.clear();
    // Makes the next showTopic() clear the history, and the show methods start on the default
    // topic.
    m_pageShown = false;
    fillNavigation();
    return true;
}

void HelpViewer::fillNavigation()
{
    m_contents->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const SitemapEntry& e : m_file->contents()) {
        // The list holds the last item of each level on the way down. For depths 0, 1, 1 it is cut
        // to one entry before the third item, which so becomes a sibling of the second. The
        // minimum keeps a jump from 0 to 3 from adding null parents: that item goes under the last
        // one.
        parents.resize(std::min<size_t>(parents.size(), size_t(e.depth)));
        auto* item = parents.empty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.back());
        item->setText(0, e.name);
        item->setData(0, Qt::UserRole, e.local);
        parents.push_back(item);
    }
    m_contents->expandAll();
    m_index->clear();
    for (const SitemapEntry& e : m_file->index()) {
        auto* item = new QListWidgetItem(QString(e.depth * 4, QLatin1Char(' ')) + e.name, m_index);
        item->setData(Qt::UserRole, e.local);
    }
    m_results->clear();
}

// Empty as long as no topic has been shown.
QString HelpViewer::currentTopic() const { return m_browser->source().path(); }

QRect HelpViewer::placement(const QSize& wanted, const QRect& available, const QRect& anchor, const QMargins& frame)
{
    const QSize room = available.size().shrunkBy(frame);
    // The wanted size is without the frame, the result with it: 900 x 620 and margins 8, 32, 8, 8
    // give 916 x 660. On a small screen the content shrinks to the room left inside the frame.
    QRect out(QPoint(0, 0), wanted.boundedTo(room).expandedTo(QSize(1, 1)).grownBy(frame));
    out.moveCenter((anchor.isValid() ? anchor : available).center());
    if (out.right() > available.right()) out.moveRight(available.right());
    if (out.bottom() > available.bottom()) out.moveBottom(available.bottom());
    // Left and top are corrected after right and bottom, so if the window cannot fit, its upper
    // left corner with the title bar is what stays in view.
    if (out.left() < available.left()) out.moveLeft(available.left());
    if (out.top() < available.top()) out.moveTop(available.top());
    return out;
}

void HelpViewer::place()
{
    if (m_placed) return;
    // Set before the first showing, so a window the user has moved or resized keeps its place when
    // presented again.
    m_placed = true;
    QWidget* anchor = m_anchor ? m_anchor->window() : parentWidget() ? parentWidget()->window() : nullptr;
    // The screen of a visible anchor comes first, then the one under the mouse, then the primary
    // one.
    QScreen* screen = anchor && anchor->isVisible() ? anchor->screen() : nullptr;
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The window handle exists only after the native window is created, and the screen is set
    // through it.
    if (windowHandle() == nullptr) create();
    if (windowHandle()) windowHandle()->setScreen(screen);
    // The frame the window system draws is known only once shown; until then allow a title bar and
    // borders of the usual size.
    const QMargins frame(8, 32, 8, 8);
    // An empty rectangle makes placement() centre the window on the screen instead of on the
    // anchor.
    const QRect anchorRect = anchor && anchor->isVisible() && anchor->screen() == screen ? anchor->frameGeometry() : QRect();
    const QRect outer = placement(size(), screen->availableGeometry(), anchorRect, frame);
    // resize() takes the size without the frame and move() the corner with it, so the margins come
    // off for the first only.
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
}

void HelpViewer::present()
{
    // Before show(), so that the window appears where it belongs and does not jump.
    place();
    show();
    raise();
    activateWindow();
}

bool HelpViewer::showTopic(const QString& topic)
{
    const QString path = normalise(withoutAnchor(topic));
    // A topic the file lacks changes nothing, neither the page nor the window; the caller decides
    // what to show instead.
    if (!m_file->exists(path)) return false;
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    url.setPath(path);
    const int hash = topic.indexOf(QLatin1Char('#'));
    // The anchor was cut off for the lookup and goes back in as the fragment, so "a.htm#top" opens
    // "/a.htm" scrolled to "top".
    if (hash >= 0) url.setFragment(topic.mid(hash + 1));
    m_browser->setSource(url, QTextDocument::HtmlResource);
    // The first topic of a file starts its history: Back never leads to a topic of the file before.
    if (!m_pageShown) m_browser->clearHistory();
    m_pageShown = true;
    present();
    return true;
}

void HelpViewer::followLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(link);
        return;
    }
    // Any other address is a topic of this file, relative to the topic shown or ("chm:/") to the file's
    // root; one the file lacks, or of another kind (file:, javascript:), leaves the topic as it is.
    if (!scheme.isEmpty() && scheme != QLatin1String("chm")) return;
    const QUrl full = link.isRelative() ? m_browser->source().resolved(link) : link;
    const QString path = normalise(full.path());
    // A link to a picture or any other object that is no topic is ignored even if the file holds
    // it.
    if (!isTopic(path) || !m_file->exists(path)) return;
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    url.setPath(path);
    if (full.hasFragment()) url.setFragment(full.fragment());
    // Through the browser's own history, so Back and Forward retrace the links followed.
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

void HelpViewer::showDefaultTopic()
{
    const QString topic = m_file->defaultTopic();
    // showTopic() presents the window itself when it succeeds. Otherwise the window still comes
    // up, so the user can use the lists.
    if (topic.isEmpty() || !showTopic(topic)) present();
}

void HelpViewer::showContents()
{
    m_tabs->setCurrentIndex(0);
    // A topic already on show stays; only a newly opened file begins with its default one.
    if (!m_pageShown) showDefaultTopic();
    present();
}

void HelpViewer::showIndex(const QString& keyword)
{
    m_tabs->setCurrentIndex(1);
    m_indexBox->setText(keyword);
    if (!m_pageShown) showDefaultTopic();
    present();
    // Comes last, once the window is shown and active, so the user can type at once.
    m_indexBox->setFocus();
}

void HelpViewer::showSearch(const QString& query)
{
    m_tabs->setCurrentIndex(2);
    m_searchBox->setText(query);
    // An empty query leaves the results of the search before in the list.
    if (!query.isEmpty()) runSearch();
    if (!m_pageShown) showDefaultTopic();
    present();
    m_searchBox->setFocus();
}

void HelpViewer::runSearch()
{
    m_results->clear();
    static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"),
                                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const QString& topic : m_file->search(m_searchBox->text())) {
        const QString title = titleTag.match(decodeHtml(m_file->read(topic))).captured(1).simplified();
        // A topic without a title is listed by its path. The path is kept with the item in either
        // case, for opening it and for searchResults().
        auto* item = new QListWidgetItem(title.isEmpty() ? topic : title, m_results);
        item->setData(Qt::UserRole, topic);
    }
}

QStringList HelpViewer::searchResults() const
{
    QStringList out;
    // Gives the topic paths in the order listed, not the titles the user sees.
    for (int i = 0; i < m_results->count(); ++i) out << m_results->item(i)->data(Qt::UserRole).toString();
    return out;
}

} // namespace platform
