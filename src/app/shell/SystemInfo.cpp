/*
 * Collects facts about the operating system, memory, screens and processor, and turns them into
 * text for a file or a printout, together with the program's version. The work runs in stages: the
 * gather functions fill facts structs, the node functions format each struct as a heading with
 * child lines, and infoNodeLines flattens the resulting tree for infoFileLines and infoPrintLines.
 * The parsers take the /proc text as an argument, so they do not depend on the running machine. A
 * memory, display or processor source that yields nothing gives nullopt, and gatherSystemInfo then
 * leaves out that node.
 */
#include "app/shell/SystemInfo.h"
#include "core/util/BuildInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QSysInfo>

#include <cmath>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifndef TALLYVOX_VERSION
// Used when the build defines no version. It parses to four zeros, for which formatVersion returns
// empty text.
#define TALLYVOX_VERSION "0.0.0"
#endif

namespace tvx::app {

namespace {

const QString kStars = QString(70, QLatin1Char('*'));
const QString kIndent = QStringLiteral("     ");

// An unreadable file gives empty text, which the callers treat as no data. readAll reads to the
// end of the data, which matters because files in /proc usually report a size of 0.
QString readProcFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

// "Key:   value kB" lines of /proc/meminfo and /proc/cpuinfo.
std::optional<QString> fieldValue(const QString& text, const QString& key)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The whole trimmed key has to match, so "Cached" does not pick up "SwapCached". Trimming
        // also removes the tabs cpuinfo puts before the colon. The first matching line wins, and
        // only the first colon splits, so a value may contain colons.
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

std::optional<uint64_t> kiBValue(const QString& text, const QString& key)
{
    const auto value = fieldValue(text, key);
    if (!value)
        return std::nullopt;
    bool ok = false;
    // Only the first word is the number: "16384 kB" gives 16384 * 1024 = 16777216 bytes. A missing
    // field and a value that is not a number both end as nullopt.
    const uint64_t kib = value->section(QLatin1Char(' '), 0, 0).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return kib * 1024u;
}

int intValue(const QString& text, const QString& key, int def)
{
    const auto value = fieldValue(text, key);
    if (!value)
        return def;
    bool ok = false;
    // Base 0 follows C notation, so a value with a 0x prefix is read as hexadecimal. Text that is
    // not a number gives def, just like a missing field.
    const int number = value->toInt(&ok, 0);
    return ok ? number : def;
}

InfoNode node(const QString& text, const QStringList& lines)
{
    InfoNode node{text, {}};
    for (const QString& line : lines)
        node.Children.push_back({line, {}});
    return node;
}

// Writes a node before its children and goes one indent deeper for each level; the depth 0 heading
// stays at the left edge.
void appendNodeLines(const InfoNode& node, int depth, QStringList& lines)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += kIndent;
    lines << text + node.Text;
    for (const InfoNode& child : node.Children)
        appendNodeLines(child, depth + 1, lines);
}

} // namespace

// ---- version -----------------------------------------------------------------

VersionParts parseVersion(const QString& text)
{
    // Fields the text does not have stay 0, and fields after the fourth are ignored.
    int parts[4] = {0, 0, 0, 0};
    const QStringList fields = text.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 4 && i < fields.size(); ++i) {
        const QString& field = fields[i];
        qsizetype digits = 0;
        // Only the leading digits of a field count, so "2.5rc1.7" gives 2, 5, 7, 0. A field
        // without leading digits gives 0, because toInt returns 0 for empty text.
        while (digits < field.size() && field[digits].isDigit())
            ++digits;
        parts[i] = field.left(digits).toInt();
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

VersionParts programVersion() { return parseVersion(QStringLiteral(TALLYVOX_VERSION)); }

QString formatVersion(const VersionParts& v)
{
    if (v.Major == 0 && v.Minor == 0 && v.Release == 0 && v.Build == 0)
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}

// Clang has to be tested first: it defines __GNUC__ as well and would otherwise be reported as
// GCC.
QString toolchainName()
{
#if defined(__clang__)
    return QStringLiteral("Clang %1.%2.%3").arg(__clang_major__).arg(__clang_minor__).arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
    return QStringLiteral("C++");
#endif
}

// qVersion reports the Qt library loaded at run time, which can be newer than the headers the
// program was built with.
QString componentPackVersion() { return QString::fromLatin1(qVersion()); }

QString versionText(const VersionParts& version)
{
    return formatVersion(version) + QStringLiteral(" (") + toolchainName() + QStringLiteral(" DX ")
        + componentPackVersion() + QStringLiteral(")");
}

QString versionText() { return versionText(programVersion()); }

QString buildText()
{
    // Passing all the strings to one arg call fills the five markers in a single pass, so a
    // percent sign and digit inside a value is not taken for a marker.
    return QStringLiteral("Build %1 of %2; Qt %3, ICU %4, SQLite %5")
        .arg(QString::fromLatin1(tvx::buildCommit()), QString::fromLatin1(tvx::buildDate()),
             QString::fromLatin1(qVersion()), QString::fromStdString(tvx::icuVersion()),
             QString::fromStdString(tvx::sqliteVersion()));
}

// ---- facts -------------------------------------------------------------------

bool parseMemInfo(const QString& text, MemoryFacts& facts)
{
    // MemTotal is the one required field. Without it the function returns false and leaves facts
    // untouched; the other fields count as 0 when they are missing.
    const auto total = kiBValue(text, QStringLiteral("MemTotal"));
    if (!total)
        return false;
    // Clears what the caller passed in, since the fallback for available memory below adds to the
    // field.
    facts = {};
    facts.TotalPhys = *total;
    if (const auto available = kiBValue(text, QStringLiteral("MemAvailable"))) {
        facts.AvailPhys = *available;
    } else {
        // Kernels before 3.14 have no MemAvailable.
        for (const char* key : {"MemFree", "Buffers", "Cached"})
            facts.AvailPhys += kiBValue(text, QString::fromLatin1(key)).value_or(0);
    }
    facts.TotalPageFile = kiBValue(text, QStringLiteral("SwapTotal")).value_or(0);
    facts.AvailPageFile = kiBValue(text, QStringLiteral("SwapFree")).value_or(0);
    facts.TotalVirtual = kiBValue(text, QStringLiteral("CommitLimit")).value_or(0);
    const uint64_t committed = kiBValue(text, QStringLiteral("Committed_AS")).value_or(0);
    // With overcommit the committed amount can exceed the limit, and the unsigned subtraction
    // would then wrap to a huge number. A limit of 100 with 40 committed gives 60; with 130
    // committed it gives 0.
    facts.AvailVirtual = committed < facts.TotalVirtual ? facts.TotalVirtual - committed : 0;
    return true;
}

// Takes the text, architecture and count from the caller and reads nothing from the system. Fields
// that the text lacks count as 0 or keep the struct's defaults.
ProcessorFacts parseCpuInfo(const QString& text, const QString& architecture, int count)
{
    ProcessorFacts facts;
    facts.Count = count;
    // Only the first processor's block.
    const QString first = text.section(QStringLiteral("\n\n"), 0, 0);
    const int family = intValue(first, QStringLiteral("cpu family"), 0);
    const bool x86 = architecture == QLatin1String("i386") || architecture == QLatin1String("x86_64");
    if (architecture == QLatin1String("i386"))
        facts.OemId = 0;
    else if (architecture == QLatin1String("x86_64"))
        facts.OemId = 9;
    else if (architecture == QLatin1String("arm"))
        facts.OemId = 5;
    else if (architecture == QLatin1String("ia64"))
        facts.OemId = 6;
    else if (architecture == QLatin1String("arm64"))
        facts.OemId = 12;
    else
        facts.OemId = 0xFFFF;

    if (x86) {
        // Every x86 processor from the Pentium on reports itself as a 586.
        facts.ProcessorType = family == 3 ? 386 : family == 4 ? 486 : family >= 5 ? 586 : 0;
        facts.Level = family;
        // Packs the model into the high byte and the stepping into the low one, each cut to 8
        // bits: model 158, stepping 10 give 0x9E0A. processorNode splits them again and prints
        // "Rev. 158.10".
        facts.Revision = ((intValue(first, QStringLiteral("model"), 0) & 0xFF) << 8)
            | (intValue(first, QStringLiteral("stepping"), 0) & 0xFF);
    } else if (architecture.startsWith(QLatin1String("mips"))) {
        facts.ProcessorType = 4000;
    } else if (architecture.startsWith(QLatin1String("alpha"))) {
        facts.ProcessorType = 21064;
    }

    if (const auto mhz = fieldValue(first, QStringLiteral("cpu MHz"))) {
        bool ok = false;
        const double speed = mhz->toDouble(&ok);
        // Rounds to whole MHz, so 2893.437 becomes 2893. A value below 1 or one that does not
        // parse leaves SpeedMHz at its default.
        if (ok && speed >= 1.0)
            facts.SpeedMHz = static_cast<int>(std::lround(speed));
    }
    return facts;
}

OsFacts gatherOsFacts()
{
    OsFacts facts;
    facts.ProductName = QSysInfo::prettyProductName();
    // Kept as empty text here; osNode prints its own "Unknown" for an empty name.
    if (facts.ProductName == QLatin1String("Unknown"))
        facts.ProductName.clear();
    facts.ComputerName = QSysInfo::machineHostName();
    // getpwuid returns storage that a later call may overwrite, so the name is copied at once. A
    // user id without a passwd entry falls back on the USER variable.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        facts.UserName = QString::fromLocal8Bit(pw->pw_name);
    else
        facts.UserName = qEnvironmentVariable("USER");
    utsname names{};
    if (uname(&names) == 0) {
        facts.KernelName = QString::fromLocal8Bit(names.sysname);
        facts.KernelRelease = QString::fromLocal8Bit(names.release);
        facts.KernelBuild = QString::fromLocal8Bit(names.version);
        facts.Machine = QString::fromLocal8Bit(names.machine);
    }
    return facts;
}

std::optional<MemoryFacts> gatherMemoryFacts()
{
    MemoryFacts facts;
    // An unreadable file needs no test of its own: its empty text has no MemTotal, so parseMemInfo
    // fails.
    if (!parseMemInfo(readProcFile("/proc/meminfo"), facts))
        return std::nullopt;
    return facts;
}

std::optional<DisplayFacts> gatherDisplayFacts()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    DisplayFacts facts;
    facts.ScreenWidth = primary->geometry().width();
    facts.ScreenHeight = primary->geometry().height();
    // The primary screen goes in first, so displayNode lists it as monitor number 1. The loop then
    // skips it, or it would be counted twice.
    facts.Monitors.push_back(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            facts.Monitors.push_back(screen->geometry());
    facts.BitsPerPixel = primary->depth();
    // displayNode multiplies depth by planes, so 1 leaves the screen's depth as it is.
    facts.Planes = 1;
    return facts;
}

std::optional<ProcessorFacts> gatherProcessorFacts()
{
    const QString text = readProcFile("/proc/cpuinfo");
    if (text.isEmpty())
        return std::nullopt;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it cannot tell the count, so anything not positive is reported as
    // one processor.
    ProcessorFacts facts = parseCpuInfo(text, QSysInfo::currentCpuArchitecture(), online > 0 ? int(online) : 1);
    if (facts.SpeedMHz <= 1) {
        // Processors that don't list their clock in cpuinfo (ARM) give it here, in kHz.
        QFile file(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
        if (file.open(QIODevice::ReadOnly)) {
            const long long khz = file.readAll().trimmed().toLongLong();
            // Adding 500 rounds to the nearest MHz: 1799500 kHz gives 1800. Text that does not
            // parse reads as 0 and is dropped by the same test that drops values under 1 MHz.
            if (khz >= 1000)
                facts.SpeedMHz = int((khz + 500) / 1000);
        }
    }
    return facts;
}

// ---- lines -------------------------------------------------------------------

QString formatSize(uint64_t bytes, const QLocale& locale)
{
    QLocale withGroups = locale;
    // Clears the option on a copy, so digits are grouped even if the caller's locale omits
    // separators: 16777216 reads 16,777,216 in a US English locale.
    withGroups.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return withGroups.toString(qulonglong(bytes));
}

int usedPercent(uint64_t available, uint64_t total)
{
    // Covers the division by zero for a machine without swap, and keeps the result from going
    // negative when available exceeds total.
    if (total == 0 || available >= total)
        return 0;
    // The cast cuts the available share down, so the used share is rounded up: 1 of 3 available is
    // 33.3, cut to 33, and gives 67.
    return 100 - int(available * 100.0 / double(total));
}

QString colorDepthName(int bits)
{
    switch (bits) {
    case 1: return QStringLiteral("MonoChrome");
    case 4: return QStringLiteral("16 Color");
    case 8: return QStringLiteral("256 Color (8 Bit)");
    case 16: return QStringLiteral("HiColor (16 Bit)");
    case 24: return QStringLiteral("TrueColor (24 Bit)");
    case 32: return QStringLiteral("TrueColor (32 Bit)");
    case 64: return QStringLiteral("UltraColor (64 Bit)");
    // Depths not listed, such as 30, have no name; displayNode still prints their number of
    // colours.
    default: return {};
    }
}

InfoNode osNode(const OsFacts& f)
{
    QStringList lines;
    lines << (f.ProductName.isEmpty() ? QStringLiteral("Unknown") : f.ProductName);
    lines << QStringLiteral("Computer Name: ") + f.ComputerName;
    lines << QStringLiteral("User Name: ") + f.UserName;
    // An empty kernel name means uname gave nothing, so its three lines are left out together.
    if (!f.KernelName.isEmpty()) {
        lines << QStringLiteral("Kernel: ") + f.KernelName + QLatin1Char(' ') + f.KernelRelease;
        lines << QStringLiteral("Kernel Build: ") + f.KernelBuild;
        lines << QStringLiteral("Architecture: ") + f.Machine;
    }
    return node(QStringLiteral("Operating System"), lines);
}

InfoNode memoryNode(const MemoryFacts& f, const QLocale& locale)
{
    auto size = [&](const char* label, uint64_t bytes) { return QString::fromLatin1(label) + formatSize(bytes, locale); };
    // The available amount comes first, then the total. Both have the same type, so swapped
    // arguments would compile and show 0%.
    auto used = [](const char* label, uint64_t avail, uint64_t total) {
        return QString::fromLatin1(label) + QString::number(usedPercent(avail, total)) + QLatin1Char('%');
    };
    return node(QStringLiteral("Memory Information"),
                {QStringLiteral("--- Physical Memory ---"),
                 size("Total Memory: ", f.TotalPhys),
                 size("Available Memory: ", f.AvailPhys),
                 used("Memory Used: ", f.AvailPhys, f.TotalPhys),
                 QStringLiteral("--- Page Memory ---"),
                 size("Total Page File Size: ", f.TotalPageFile),
                 size("Available Page Size: ", f.AvailPageFile),
                 used("Page File Used: ", f.AvailPageFile, f.TotalPageFile),
                 QStringLiteral("--- Virtual Memory ---"),
                 size("Total Virtual Memory: ", f.TotalVirtual),
                 size("Available Virtual Memory: ", f.AvailVirtual)});
}

InfoNode displayNode(const DisplayFacts& f, const QLocale& locale)
{
    QStringList lines;
    lines << QStringLiteral("Monitor Count: %1").arg(f.Monitors.size());
    lines << QStringLiteral("Screen Width: %1").arg(f.ScreenWidth);
    lines << QStringLiteral("Screen Height: %1").arg(f.ScreenHeight);
    for (int i = 0; i < int(f.Monitors.size()); ++i) {
        const QRect& r = f.Monitors[size_t(i)];
        // The number in the heading counts from 1, while the ID and the index in the lines below
        // count from 0.
        lines << QStringLiteral("--- Monitor Number %1 ( ID: %2 ) ---").arg(i + 1).arg(i);
        lines << QStringLiteral("Monitor[%1] Left: %2").arg(i).arg(r.left());
        lines << QStringLiteral("Monitor[%1] Top: %2").arg(i).arg(r.top());
        lines << QStringLiteral("Monitor[%1] Width: %2").arg(i).arg(r.width());
        lines << QStringLiteral("Monitor[%1] Height: %2").arg(i).arg(r.height());
    }
    lines << QStringLiteral("--- Color Information ---");
    const int bits = f.BitsPerPixel * f.Planes;
    QLocale withGroups = locale;
    withGroups.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Two to the power of bits, as a double because 32 and 64 bits would overflow integers of the
    // same width. 24 bits give 16777216, printed with grouping and no decimals.
    const QString colors = withGroups.toString(std::ldexp(1.0, bits), 'f', 0);
    lines << QStringLiteral("Depth: ") + colors + QStringLiteral(" Colors - ") + colorDepthName(bits);
    return node(QStringLiteral("Display Information"), lines);
}

InfoNode processorNode(const ProcessorFacts& f)
{
    QString type;
    switch (f.ProcessorType) {
    case 386: type = QStringLiteral(" 386"); break;
    case 486: type = QStringLiteral(" 486"); break;
    case 586: type = QStringLiteral(" Pentium"); break;
    case 4000: type = QStringLiteral(" MIPS Risc 4000"); break;
    case 21064: type = QStringLiteral(" ALPHA"); break;
    default: type = QStringLiteral("Unknown"); break;
    }
    return node(QStringLiteral("Processor Information"),
                {QStringLiteral("Processor ID: %1").arg(f.OemId),
                 QStringLiteral("Numbers of Processors: %1").arg(f.Count),
                 QStringLiteral("Processor Type: ") + type,
                 QStringLiteral("Level %1  Rev. %2.%3").arg(f.Level).arg((f.Revision >> 8) & 0xFF).arg(f.Revision & 0xFF),
                 QStringLiteral("Processor Speed: ") + QStringLiteral("%1 mHz").arg(f.SpeedMHz)});
}

InfoNode applicationNode(const ApplicationFacts& f)
{
    QStringList lines;
    lines << QStringLiteral("Defined Stations: ") + QString::number(f.Stations);
    // The count is optional: without one the line is left out, while a count of 0 is still
    // printed.
    if (f.Templates)
        lines << QStringLiteral("Defined Templates: ") + QString::number(*f.Templates);
    lines << QStringLiteral("Defined Cart Masks: ") + QString::number(f.CartCategories);
    lines << QStringLiteral("Open Windows: ") + QString::number(f.OpenWindows);
    return node(QString::fromLatin1(kProductName) + QStringLiteral(" Application Info"), lines);
}

// The order of the calls is the order of the sections in the output. The application node is not
// included, as its counts come from the program and not from the system; a caller that wants it
// adds it to the tree.
InfoTree gatherSystemInfo()
{
    InfoTree tree;
    tree.push_back(osNode(gatherOsFacts()));
    if (const auto memory = gatherMemoryFacts())
        tree.push_back(memoryNode(*memory));
    if (const auto display = gatherDisplayFacts())
        tree.push_back(displayNode(*display));
    if (const auto processor = gatherProcessorFacts())
        tree.push_back(processorNode(*processor));
    return tree;
}

// ---- output ------------------------------------------------------------------

QStringList infoNodeLines(const InfoTree& tree)
{
    QStringList lines;
    for (const InfoNode& node : tree) {
        // The blank line goes before each top node, not after it, so an empty tree yields no lines
        // and the callers add their own spacing at the end.
        lines << QString();
        appendNodeLines(node, 0, lines);
    }
    return lines;
}

QString infoTimeStamp(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::LongFormat);
}

QStringList infoFileLines(const QString& product, const QString& version, const InfoTree& tree,
                           const QString& timeStamp)
{
    QStringList lines;
    lines << kStars << QString() << QStringLiteral("Product: ") + product << QStringLiteral("Version: ") + version
          << QString() << kStars;
    lines << infoNodeLines(tree);
    // The header already ends with a star line, so with an empty tree another one here would
    // follow it with nothing in between.
    if (!tree.empty())
        lines << QString() << kStars;
    lines << QString() << QStringLiteral("Time Stamp: ") + timeStamp << QString() << kStars;
    return lines;
}

// The same content as infoFileLines in the same order, but without the star lines.
QStringList infoPrintLines(const QString& product, const QString& version, const InfoTree& tree,
                            const QString& timeStamp)
{
    QStringList lines;
    lines << QString() << QStringLiteral("Product: ") + product << QStringLiteral("Version: ") + version;
    lines << infoNodeLines(tree);
    lines << QString() << QStringLiteral("Time Stamp: ") + timeStamp;
    return lines;
}

bool writeInfoFile(const QString& fileName, const QStringList& lines, QString& error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    QByteArray bytes;
    // The line ends are written out as CR LF and the file is opened without the Text flag, so they
    // reach the disk unchanged. Characters that the local encoding lacks are replaced in the
    // conversion.
    for (const QString& line : lines)
        bytes += line.toLocal8Bit() + "\r\n";
    // A short write skips commit, so incomplete data never replaces the target. The error text is
    // fetched before cancelWriting, while it still describes this failure.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace tvx::app
