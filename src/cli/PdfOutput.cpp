#include "cli/PdfOutput.h"

#if defined(TALLYVOX_HAVE_PDF)
#include <QGuiApplication>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <QString>
#include <memory>

#include "print/AffidavitPages.h"
#include "print/PaperSize.h"
#include "print/ReportPages.h"
#endif

namespace tvx::cli {

#if defined(TALLYVOX_HAVE_PDF)

namespace {

// A GUI application without a window system: fonts and painting only, so a
// job with no display (no DISPLAY, no session) draws its pages all the same.
void ensureGuiApplication()
{
    if (QGuiApplication::instance() != nullptr)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A nightly job often runs outside a login session: give Qt a private
    // runtime folder of its own rather than have it warn about the missing one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = "/tmp/tallyvox-runtime-" + QByteArray::number(uint(::getuid()));
        if (::mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat info {};
            if (::lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
                (info.st_mode & 077) == 0)
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
    }
    static int argc = 1;
    static char name[] = "tallyvox-cli";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

// The paper --page-size names (letter, a4, legal), else the locale's.
print::PaperSize paperOf(const std::string& name)
{
    print::PaperSize paper = print::defaultPaperSize();
    if (!name.empty())
        print::parsePaperSize(name, paper);
    return paper;
}

} // namespace

bool pdfSupported() { return true; }

bool writePdfReport(const ReportModel& model, const PdfRequest& request, const std::string& fileName, int& pages,
                    std::string& problem)
{
    ensureGuiApplication();
    const print::ReportPageCallbacks callbacks = print::pageTextCallbacks(request.Info);
    QString error;
    print::PdfSetup setup;
    setup.Orientation = request.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    setup.Paper = paperOf(request.PageSize);
    setup.Document = print::reportPdfInfo(request.Info);
    pages = print::writeReportPdf(model, QString::fromStdString(fileName), setup, callbacks, true, &error);
    if (pages == 0)
        problem = error.toStdString();
    return pages > 0;
}

bool writePdfAffidavit(const Affidavit& affidavit, DateTime now, const std::string& fileName,
                       const std::string& pageSize, int& pages, std::string& problem)
{
    ensureGuiApplication();
    QString error;
    pages = print::writeAffidavitPdf(affidavit, QString::fromStdString(fileName), now, paperOf(pageSize), &error);
    if (pages == 0)
        problem = error.toStdString();
    return pages > 0;
}

#else

bool pdfSupported() { return false; }

bool writePdfAffidavit(const Affidavit&, DateTime, const std::string&, const std::string&, int& pages,
                       std::string& problem)
{
    pages = 0;
    problem = kMsgNoPdfInThisBuild;
    return false;
}

bool writePdfReport(const ReportModel&, const PdfRequest&, const std::string&, int& pages, std::string& problem)
{
    pages = 0;
    problem = kMsgNoPdfInThisBuild;
    return false;
}

#endif

} // namespace tvx::cli
