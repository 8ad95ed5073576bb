#pragma once
// Saving the design to a job file and opening a job file into the design.
//
// Saving writes the whole design, every slot of every object kind, one row per property, to a
// temporary file beside the job and renames it over the job only when every byte was written, so a
// failed save keeps the old file; a writable job in a folder that takes no new file is written in
// place, its old bytes kept aside until the write is complete. Opening reads and checks the whole
// job file first (readJob), then runs one loader per object type in a fixed order; the design unit is
// switched at the end of the GLOBAL rows, before any position is set, so every geometry value is
// taken in the job's unit.
#include "document/AppState.h"
#include "document/JobFile.h"

#include <QString>
#include <QStringList>
#include <optional>

// The application's current printer as far as a job file saves and restores it. Codes are the classic
// paper-size, orientation, bin and quality codes that job files carry.
class IJobPrinter {
public:
    virtual ~IJobPrinter() = default;
    virtual QString deviceName() const = 0; // the current printer
    virtual QStringList deviceNames() const = 0; // the printers installed now
    virtual void selectPrinter(const QString& deviceName) = 0;
    // Setters raise VbError when the printer refuses the value.
    virtual int paperSize() const = 0;
    virtual void setPaperSize(int code) = 0;
    virtual int orientation() const = 0;
    virtual void setOrientation(int code) = 0;
    // The page in twips as it lies; setUserSize makes a user size (256) that reads back as given once
    // the orientation is applied.
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual void setUserSize(double width, double height, int orientation) = 0;
    virtual int paperBin() const = 0;
    virtual void setPaperBin(int code) = 0;
    virtual std::optional<int> printQuality() const = 0; // none when the printer cannot report it
    virtual void setPrintQuality(qint16 code) = 0;
};

// What a job save or open uses besides the application state. Without a printer the printer values
// are written from DocumentState and reading a job sets no printer.
struct JobServices {
    IJobPrinter* printer = nullptr;
};

namespace modJobs {

// Writes the whole design to path. Reports its own failure ("MRV:2008") and returns false; the file
// at path is then as it was before the call.
bool SaveJob(AppState& state, const QString& path, const JobServices& services = {});

// The rows SaveJob writes, each already formatted (without line ends), in order; the header first.
QStringList JobRows(AppState& state, const JobServices& services = {});

// Opens the job file at path in place of the current design. The job is read and checked whole, the
// current design and its merge source are set aside, and the job is read into an emptied design; it
// takes the place of the one set aside only when every row of it was taken. Returns true when the job
// is open; false when the file is missing, refused or could not be taken whole (each reported to the
// user, naming the file). On false the design, its merge source, DocumentState (JobFileName, the
// template view), the printer and the main window's caption and status are what they were.
bool loadJob(AppState& state, const QString& path, const JobServices& services = {});

// Reads and checks the whole job file at path without touching the design: a damaged file (a row
// cut short, a quote never closed, a unit the file promises but does not hold) or a value the loaders
// cannot take is reported, naming the file and the line, and gives nothing.
std::optional<jobfile::JobTable> readJob(AppState& state, const QString& path);

// "This is not a valid job file." under "Invalid Selection", naming the file: what the user chose may
// have come from anywhere.
void tellNotAJob(AppState& state, const QString& path);

// The state the loaders share while one job is read.
struct JobReader {
    AppState& state;
    const jobfile::JobTable& table;
    JobServices services;
    QString path;                 // named in every error a loader reports
    const jobfile::JobRow* row = nullptr; // the row being taken, named with the error
    bool failed = false;          // a loader could not take a row: the job is not opened
};

// The loaders, in the order loadJob runs them. Each reports its own errors with its site tag, naming
// the file, the row and its value, and marks the reader failed.
void LoadGlobalRows(JobReader& reader); // runs LoadPicCluster; ends with the unit switch
void LoadPicCluster(JobReader& reader);
void LoadTextBoxes(JobReader& reader); // runs LoadTextUnits per box
void LoadTextUnits(JobReader& reader, int n, int last);
void LoadGraphics(JobReader& reader);
void LoadGraphicText(JobReader& reader);
void LoadBarcodes(JobReader& reader);
void LoadRotatedText(JobReader& reader);
void LoadPermit(JobReader& reader);
void LoadSchema(JobReader& reader);
void LoadIndicia(JobReader& reader);

} // namespace modJobs
