#pragma once
// A wired application state for the job tests: fake windows, scripted dialogs, a temporary folder,
// and a full design with every object kind filled.
#include "common/FakeWindows.h"
#include "common/TestSupport.h"
#include "JobSampleDesign.h"
#include "document/AppState.h"
#include "document/TextUnits.h"
#include "document/modDocument.h"
#include "document/modJobs.h"
#include "platform/Locale.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace jobtest {

// A printer whose settings are plain values; a refused paper size raises like a driver would.
class FakeJobPrinter : public IJobPrinter {
public:
    QString current = QStringLiteral("Office Laser");
    QStringList names{QStringLiteral("Office Laser"), QStringLiteral("Envelope Feeder")};
    int size = 1, orient = 1, bin = 7;
    double w = 12240, h = 15840; // upright sides, twips
    std::optional<int> quality = 600;
    QList<int> refusedSizes;
    QStringList calls;

    QString deviceName() const override { return current; }
    QStringList deviceNames() const override { return names; }
    void selectPrinter(const QString& name) override
    {
        calls << "selectPrinter(" + name + ")";
        current = name;
    }
    int paperSize() const override { return size; }
    void setPaperSize(int code) override
    {
        calls << QStringLiteral("setPaperSize(%1)").arg(code);
        if (refusedSizes.contains(code)) throw VbError(VbErr::InvalidPropertyValue, "Invalid property value");
        size = code;
    }
    int orientation() const override { return orient; }
    void setOrientation(int code) override { orient = code; }
    double width() const override { return orient == 2 ? h : w; }
    double height() const override { return orient == 2 ? w : h; }
    void setUserSize(double width, double height, int code) override
    {
        calls << QStringLiteral("setUserSize(%1,%2,%3)").arg(width).arg(height).arg(code);
        orient = code;
        w = code == 2 ? height : width;
        h = code == 2 ? width : height;
        size = 256;
    }
    int paperBin() const override { return bin; }
    void setPaperBin(int code) override { bin = code; }
    std::optional<int> printQuality() const override { return quality; }
    void setPrintQuality(qint16 code) override { quality = code; }
};

struct Harness : WiredDesign {
    QTemporaryDir dir;

    Harness()
    {
        NewDocument(state);
        dialogs.messages.clear();
        main.calls.clear();
        design.calls.clear();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    bool load(const QString& file, const JobServices& services = {})
    {
        return modJobs::loadJob(state, file, services);
    }
    // Writes bytes to a file in the temporary folder and opens it.
    bool loadBytes(const QByteArray& bytes, const JobServices& services = {})
    {
        const QString file = path("in.mvl");
        testsupport::writeAll(file, bytes);
        return load(file, services);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto& m : dialogs.messages) out << m.text;
        return out;
    }
};

// Keeps the locale conventions of one test and restores the system's afterwards.
struct ScopedLocale {
    explicit ScopedLocale(QChar decimal) { platform::Locale::setOverride(decimal); }
    ~ScopedLocale() { platform::Locale::clearOverride(); }
};

// Every object kind, shown and hidden slots, fonts, a fixed-length merge file with three columns.
inline void fillFullDesign(Harness& h) { fillFullDesign(h.state, h.design, h.dir.path()); }

// The rows of a job file's text, split at CR LF (a row holding a line break spans two parts).
inline QStringList physicalLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

} // namespace jobtest
