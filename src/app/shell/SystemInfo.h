#pragma once
// The system and application information shown in the About box, as plain
// data: a tree of text nodes built from facts about the machine. Gathering
// the facts (reading /proc, uname, the screens) is kept apart from turning
// them into lines, so every line can be checked from fixed facts.
//
// The same tree gives the lines of the saved info file and of the printed
// info (infoFileLines, infoPrintLines).

#include <QDateTime>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::app {

// One node of the information tree: a text and its child lines.
struct InfoNode {
    QString Text;
    std::vector<InfoNode> Children;
};
using InfoTree = std::vector<InfoNode>;

// The product name shown by the box and used for the info file name.
inline const char* const kProductName = "Tallyvox";

// ---- version ---------------------------------------------------------------

// The four parts of a version text such as "1.2.3" or "1.2.3.4-beta": each
// part is the leading number of its dot-separated field, missing parts are 0.
struct VersionParts {
    int Major = 0, Minor = 0, Release = 0, Build = 0;
};
VersionParts parseVersion(const QString& text);
// The program's version from the build (TALLYVOX_VERSION).
VersionParts programVersion();
// "%d.%d.%d.%d", or empty when all four parts are 0.
QString formatVersion(const VersionParts& version);
// The tool chain's name and version, e.g. "GCC 12.2.0".
QString toolchainName();
// The version of the user-interface library the program runs on (Qt).
QString componentPackVersion();
// The version text of the box: the four-part version, " (", the tool chain,
// " DX ", the user-interface library's version, ")".
QString versionText(const VersionParts& version);
QString versionText();
// What support staff ask first: the commit and date the program was built
// from and the libraries it runs on, e.g. "Build d75f13a1b2 of 2026-12-18;
// Qt 6.4.2, ICU 72.1, SQLite 3.40.1".
QString buildText();

// ---- facts -----------------------------------------------------------------

struct OsFacts {
    QString ProductName;   // e.g. "Debian GNU/Linux 12 (bookworm)"; empty when unknown
    QString ComputerName;
    QString UserName;
    QString KernelName;    // uname: sysname
    QString KernelRelease; // uname: release
    QString KernelBuild;   // uname: version
    QString Machine;       // uname: machine
};

// Bytes. Physical memory is MemTotal / MemAvailable, the page file is the
// swap space, and virtual memory is the kernel's commit limit and what is not
// yet committed against it.
struct MemoryFacts {
    uint64_t TotalPhys = 0, AvailPhys = 0;
    uint64_t TotalPageFile = 0, AvailPageFile = 0;
    uint64_t TotalVirtual = 0, AvailVirtual = 0;
};

struct DisplayFacts {
    int ScreenWidth = 0, ScreenHeight = 0; // the primary screen
    std::vector<QRect> Monitors;           // every screen, primary first
    int BitsPerPixel = 0;
    int Planes = 1;
};

struct ProcessorFacts {
    int OemId = 0;         // architecture code: 0 x86, 5 ARM, 6 IA-64, 9 x64, 12 ARM64, 0xFFFF unknown
    int Count = 0;         // processors online
    int ProcessorType = 0; // 386, 486, 586, 4000, 21064, or 0
    int Level = 0;         // x86: cpu family
    int Revision = 0;      // x86: model in the high byte, stepping in the low byte
    int SpeedMHz = 1;      // 1 when the speed is not known
};

// The application figures that the main window adds; Templates is absent
// when no template database is loaded.
struct ApplicationFacts {
    int Stations = 0;
    std::optional<int> Templates;
    int CartCategories = 0;
    int OpenWindows = 0;
};

// Reads /proc/meminfo text (values in kB). False when MemTotal is missing.
bool parseMemInfo(const QString& text, MemoryFacts& facts);
// Reads /proc/cpuinfo text for one processor's family, model, stepping and
// clock; the architecture name is QSysInfo::currentCpuArchitecture()'s.
ProcessorFacts parseCpuInfo(const QString& text, const QString& architecture, int count);

// The facts of this machine. Each returns nothing when its source can't be
// read; the group is then left out of the tree.
OsFacts gatherOsFacts();
std::optional<MemoryFacts> gatherMemoryFacts();
std::optional<DisplayFacts> gatherDisplayFacts();
std::optional<ProcessorFacts> gatherProcessorFacts();

// ---- lines -----------------------------------------------------------------

// A byte count with the locale's thousands separators and no decimals.
QString formatSize(uint64_t bytes, const QLocale& locale = QLocale());
// 100 minus the truncated available share in percent; 0 when total is 0.
int usedPercent(uint64_t available, uint64_t total);
// The name of a colour depth ("TrueColor (24 Bit)"), empty for other depths.
QString colorDepthName(int bits);

InfoNode osNode(const OsFacts& facts);
InfoNode memoryNode(const MemoryFacts& facts, const QLocale& locale = QLocale());
InfoNode displayNode(const DisplayFacts& facts, const QLocale& locale = QLocale());
InfoNode processorNode(const ProcessorFacts& facts);
InfoNode applicationNode(const ApplicationFacts& facts);

// Nodes 1 to 4 from this machine: operating system, memory, display, processor.
InfoTree gatherSystemInfo();

// ---- output ----------------------------------------------------------------

// The node texts in display order, each preceded by five blanks per level of
// depth, with an empty line before each top-level node.
QStringList infoNodeLines(const InfoTree& tree);
// The time stamp: the date in the locale's short format and the time in its
// long format.
QString infoTimeStamp(const QDateTime& when, const QLocale& locale = QLocale());
// The lines of the saved info file.
QStringList infoFileLines(const QString& product, const QString& version, const InfoTree& tree,
                           const QString& timeStamp);
// The lines of the printed info.
QStringList infoPrintLines(const QString& product, const QString& version, const InfoTree& tree,
                            const QString& timeStamp);
// Writes the lines, each ending with CR LF, through a temporary file renamed
// over fileName. False with error set when the file can't be written.
bool writeInfoFile(const QString& fileName, const QStringList& lines, QString& error);

} // namespace tvx::app
