/*
 * Loads, saves and edits an array of template records kept in a binary file: a fixed-size header
 * followed by fixed-size records. A load checks the header's version, decodes either of two record
 * layouts in blocks and sorts the result; a save writes the current layout to a new file that
 * takes the target's place only once its data is complete. Insert and edit sort the array again,
 * so an index is good only until the next change. The load, save and edit calls return a bool and
 * put the text for the user in message; loading and saving also report progress through the
 * optional callbacks of events.
 */
#include "core/engine/TemplateFile.h"

#include "core/util/FileUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "core/engine/AuditEngine.h"

namespace tvx {

namespace {

// Records moved per read or write call.
constexpr std::size_t kBlockRecords = 1024;

std::string indexError(int index) { return "Index " + std::to_string(index) + " is out of range."; }

std::string errnoText(int error) { return std::strerror(error); }


// Reads until n bytes are in or the file ends. The count read, or -1 with
// errno set.
ssize_t readFull(int fd, uint8_t* p, std::size_t n)
{
    // A single read may return fewer bytes than asked for, so the loop adds up the parts; a result
    // below n therefore means the end of the file.
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, p + got, n - got);
        // A signal that interrupts the call before any data moved is no failure, so the same read
        // is tried again.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// Writes n bytes; false with errno set when a write fails. written receives
// how many bytes went out.
bool writeFull(int fd, const uint8_t* p, std::size_t n, std::size_t& written)
{
    written = 0;
    while (written < n) {
        const ssize_t r = ::write(fd, p + written, n - written);
        if (r < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO is put there to give the caller a
        // meaningful error text.
        if (r <= 0) {
            if (r == 0)
                errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(r);
    }
    return true;
}

int32_t int32At(const uint8_t* p)
{
    // Least significant byte first, whatever the byte order or alignment of the host: bytes 01 02
    // 00 00 give 1 + 2 * 256 = 513. Widening to unsigned first keeps the shift by 24 out of the
    // sign bit.
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

int percent(std::size_t done, std::size_t total)
{
    // Nothing to do counts as complete, which also avoids dividing by zero. The product is formed
    // in 64 bits and the result rounds down: 1 of 3 gives 33, 2 of 3 gives 66.
    return total == 0 ? 100 : static_cast<int>(static_cast<uint64_t>(done) * 100 / total);
}

// Reads count records of recordSize bytes from the current position of fd,
// appending each decoded record to array. Empty on success, else the error
// text; the records read so far stay in the array. May throw (out of memory).
std::string readRecords(AuditEngine* events, int fd, std::size_t count, std::size_t recordSize,
                        TemplateRecord (*decode)(const uint8_t*), TemplateArray& array)
{
    // Reserves room for at most 65536 records up front; a larger array grows as records really
    // arrive, not on the word of the file size.
    array.reserve(std::min<std::size_t>(count, 1u << 16));
    std::vector<uint8_t> block(kBlockRecords * recordSize);
    std::size_t done = 0;
    while (done < count) {
        // The last block is shorter: 2500 records are read as 1024, 1024 and 452.
        const std::size_t want = std::min(count - done, kBlockRecords) * recordSize;
        const ssize_t got = readFull(fd, block.data(), want);
        if (got < 0)
            return errnoText(errno);
        // Only whole records are decoded; a piece of one at the end of a short read is dropped,
        // and the check after the loop then reports the short file.
        const std::size_t whole = static_cast<std::size_t>(got) / recordSize;
        for (std::size_t i = 0; i < whole; ++i) {
            array.push_back(decode(block.data() + i * recordSize));
            ++done;
            if (events && events->OnTemplateLoadProgress)
                events->OnTemplateLoadProgress(events, percent(done, count));
        }
        if (static_cast<std::size_t>(got) < want) // the file shrank while we read it
            return "Unexpected end of file.";
    }
    return {};
}

// Message texts of the template file operations.
const std::string kLoadOpenFailed = "Unable to open the template file: ";
const std::string kLoadFailed = "Template load failed. Error: ";
const std::string kConvertFailed = "Template conversion failed. Error: ";
const std::string kSaveDenied = "Application was denied access to the file.";

std::string convertedText(const std::string& fileName)
{
    return "Converted template file v1 to v" + std::to_string(kTemplateFileVersion) + ". [ " + fileName + " ]";
}

// Begins with a blank because loadFile appends it straight to the conversion error.
std::string unableToConvertText(const std::string& fileName)
{
    return " Unable convert template file v1 to v" + std::to_string(kTemplateFileVersion) + ". [ " + fileName + " ]";
}

std::string headerFailedText(const std::string& fileName)
{
    return "Failed to read template file header. [ " + fileName + " ]";
}

std::string deniedText(const std::string& fileName) { return "Unable to open " + fileName + "." + kSaveDenied; }
std::string createFailedText(const std::string& fileName) { return "Application was unable to create " + fileName + "."; }
std::string headerWriteFailedText(const std::string& error) { return "Unable to write file header record: " + error; }
// The number is the count of whole records already written, which is also the zero-based index of
// the record that failed.
std::string recordWriteFailedText(std::size_t written, const std::string& error)
{
    return "Unable to write record: " + std::to_string(written) + " " + error;
}

bool loadFile(AuditEngine* events, std::optional<TemplateArray>& array, const std::string& fileName,
              std::string& message)
{
    long long fileSize = 0;
    std::string notRegular;
    // A negative descriptor means the open failed; when notRegular was filled in, its text is
    // added to the message in parentheses.
    const int fd = openForReading(fileName, fileSize, &notRegular);
    if (fd < 0) {
        message = kLoadOpenFailed + fileName + (notRegular.empty() ? "" : " (" + notRegular + ")");
        return false;
    }
    FileDescriptorCloser closer(fd);

    const auto size = static_cast<std::size_t>(fileSize);
    if (size == 0) {
        message = "File length of " + fileName + " is zero.";
        return false;
    }
    uint8_t header[kTemplateHeaderSize];
    // The size is tested first, so a file too short for a header is not read at all. A full read
    // leaves the position at the first record, where readRecords starts.
    if (size < kTemplateHeaderSize || readFull(fd, header, kTemplateHeaderSize) != static_cast<ssize_t>(kTemplateHeaderSize)) {
        message = headerFailedText(fileName);
        return false;
    }
    if (events && events->OnTemplateLoadBegin)
        events->OnTemplateLoadBegin(events, 0, fileName);

    const int32_t version = int32At(header);
    if (version != kTemplateFileVersion && version != kTemplateFileVersionV1) {
        message = "Unkown template file version: " + std::to_string(version);
        return false;
    }
    // The version picks both the record size and the decoder; the two must match, since
    // readRecords steps through the block by that size.
    const bool v1 = version == kTemplateFileVersionV1;
    const std::size_t recordSize = v1 ? kTemplateRecordV1Size : kTemplateRecordSize;
    // Integer division: bytes after the last whole record are ignored.
    const std::size_t count = (size - kTemplateHeaderSize) / recordSize;

    // Earlier contents are discarded only here, so a failed open or a bad header leaves the
    // caller's array as it was. A later failure leaves the records read so far, unsorted.
    array.emplace();
    std::string error;
    try {
        error = readRecords(events, fd, count, recordSize, v1 ? decodeTemplateRecordV1 : decodeTemplateRecord, *array);
    } catch (const std::exception& ex) {
        // An empty error text means success below, so an exception without a text must be given
        // one.
        error = *ex.what() ? ex.what() : "unknown error";
    }
    if (!error.empty()) {
        message = (v1 ? kConvertFailed : kLoadFailed) + error;
        if (events && events->OnTemplateLoadEnd)
            events->OnTemplateLoadEnd(events, percent(array->size(), count), false);
        if (v1)
            message += unableToConvertText(fileName);
        return false;
    }
    sortTemplates(*array);
    const std::string records = " Records: " + std::to_string(array->size());
    if (v1)
        message = convertedText(fileName) + records;
    else
        message = "Load of template file " + fileName + " successful." + records;
    return true;
}

// A new file beside the target (without a name where the file system
// allows, see createFileBeside), gone again unless it replaced the target.
class TempFile {
public:
    explicit TempFile(const std::string& target) : m_target(target) {}
    ~TempFile()
    {
        m_fd.close();
        // The path is empty when the file has no name or when commit has already put it in place;
        // otherwise the leftover file is removed, whichever early return of saveFile led here.
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    // A copy would close the same descriptor and unlink the same path a second time.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates the file; false with errno set.
    bool create()
    {
        // Creation fills m_path when the new file has a name; the destructor and commit depend on
        // it.
        m_fd.reset(createFileBeside(m_target, m_path));
        return m_fd.get() >= 0;
    }
    int fd() const { return m_fd.get(); }
    // Makes the data durable; false with errno set.
    bool finish() { return ::fsync(m_fd.get()) == 0; }
    // Puts the file in the target's place and closes it; false with errno set.
    bool commit()
    {
        if (!replaceTargetWith(m_fd.get(), m_path, m_target))
            return false;
        // Forgetting the path keeps the destructor from unlinking after the replacement. When the
        // replacement fails, the path stays and the file is cleaned up.
        m_path.clear();
        return m_fd.close() == 0;
    }

private:
    std::string m_target;
    std::string m_path;
    FileDescriptorCloser m_fd{-1};
};

// The folder of fileName with a trailing separator.
std::string folderOf(const std::string& fileName)
{
    // "a.dat" gives "./", "/x/a.dat" gives "/x/" and "/a.dat" gives "/", which gets no second
    // slash.
    std::string folder = std::filesystem::path(fileName).parent_path().string();
    if (folder.empty())
        folder = ".";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool saveFile(AuditEngine* events, const TemplateArray& array, const std::string& fileName, std::string& message)
{
    // The exact length of the finished file, used for the space check and again for the final
    // ftruncate.
    const uint64_t required = static_cast<uint64_t>(array.size()) * kTemplateRecordSize + kTemplateHeaderSize;
    struct stat st{};
    const bool exists = ::stat(fileName.c_str(), &st) == 0;
    const uint64_t existing = exists && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    const std::string folder = folderOf(fileName);
    struct statvfs vfs{};
    if (::statvfs(folder.c_str(), &vfs) != 0) {
        message = "Unable to retrieve available disk space from " + folder;
        return false;
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    const uint64_t free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // The first test keeps the unsigned subtraction from wrapping: with 100 bytes free and 150
    // existing, the difference would become a huge number and pass.
    if (free < existing || free - existing < required) {
        message = "There's not enough disk space on the target drive to save the file: " + fileName;
        return false;
    }

    // A file that may not be written is not replaced either.
    if (exists) {
        // Replacing a file needs write permission on its folder, not on the file, so the file's
        // own permission is probed by opening it. Without O_TRUNC its content stays untouched, and
        // O_NONBLOCK keeps the open from waiting on a special file such as a pipe.
        const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            message = deniedText(fileName);
            return false;
        }
        ::close(fd);
    }
    TempFile out(fileName);
    if (!out.create()) {
        message = exists ? deniedText(fileName) : createFailedText(fileName);
        return false;
    }
    // The new file takes over the permission bits of the one it replaces.
    if (exists)
        ::fchmod(out.fd(), st.st_mode & 07777);

    if (events && events->OnSaveTemplateBegin)
        events->OnSaveTemplateBegin(events, 0, fileName);
    const std::string header = templateFileHeader();
    std::size_t sent = 0;
    if (!writeFull(out.fd(), reinterpret_cast<const uint8_t*>(header.data()), header.size(), sent)) {
        message = headerWriteFailedText(errnoText(errno));
        return false;
    }

    std::vector<uint8_t> block(kBlockRecords * kTemplateRecordSize);
    std::size_t written = 0;
    while (written < array.size()) {
        const std::size_t n = std::min(array.size() - written, kBlockRecords);
        for (std::size_t i = 0; i < n; ++i)
            encodeTemplateRecord(array[written + i], block.data() + i * kTemplateRecordSize);
        if (!writeFull(out.fd(), block.data(), n * kTemplateRecordSize, sent)) {
            // errno is saved at once, because building the message may change it.
            const int error = errno;
            // Whole records of the failed block count too: 1024 written before plus two and a half
            // records now gives 1026.
            message = recordWriteFailedText(written + sent / kTemplateRecordSize, errnoText(error));
            return false;
        }
        // Progress is reported after the block has been written, so a record that failed is not
        // counted.
        for (std::size_t i = 0; i < n; ++i) {
            ++written;
            if (events && events->OnSaveTemplateProgress)
                events->OnSaveTemplateProgress(events, percent(written, array.size()));
        }
    }
    if (::ftruncate(out.fd(), static_cast<off_t>(required)) != 0) {
        message = "Unable to write output file " + fileName + " end-of-file marker: " + errnoText(errno);
        return false;
    }
    // The data must be on disk before the file takes the target's place; otherwise a crash could
    // leave the target's name on incomplete contents.
    if (!out.finish()) {
        message = headerWriteFailedText(errnoText(errno));
        return false;
    }
    if (!out.commit()) {
        message = exists ? deniedText(fileName) : createFailedText(fileName);
        return false;
    }
    // Make the rename itself durable; the file is in place either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that can't be opened or synced does not turn the save into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }

    message = formatThousands(written) + " records written.";
    if (events && events->OnSaveTemplateEnd)
        events->OnSaveTemplateEnd(events, 100, true);
    return true;
}

} // namespace

std::string formatThousands(std::size_t value)
{
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 becomes 1,234,567, while 123 gets none because i is 0.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string templateFileHeader()
{
    std::string header(kTemplateHeaderSize, '\0');
    const auto version = static_cast<uint32_t>(kTemplateFileVersion);
    // Least significant byte first, the order int32At reads back.
    for (int i = 0; i < 4; ++i)
        header[static_cast<std::size_t>(i)] = static_cast<char>(version >> (8 * i));
    const std::string_view componentVersion = AuditEngine::kVersion;
    // The component version is stored as a length byte followed by its characters; the rest of the
    // header stays zero. Its text must fit in the header after the first five bytes, or the header
    // would grow beyond its fixed size.
    header[4] = static_cast<char>(componentVersion.size());
    header.replace(5, componentVersion.size(), componentVersion);
    return header;
}

std::string templateFileBytes(const TemplateArray& array)
{
    std::string bytes = templateFileHeader();
    bytes.resize(kTemplateHeaderSize + array.size() * kTemplateRecordSize);
    // The pointer is taken after the resize, which may move the buffer.
    auto* p = reinterpret_cast<uint8_t*>(bytes.data()) + kTemplateHeaderSize;
    for (const TemplateRecord& r : array) {
        encodeTemplateRecord(r, p);
        p += kTemplateRecordSize;
    }
    return bytes;
}

bool loadTemplateFile(AuditEngine* events, std::optional<TemplateArray>& array, const std::string& fileName,
                   std::string& message)
{
    try {
        return loadFile(events, array, fileName, message);
    } catch (const std::exception& ex) {
        message = kLoadFailed + ex.what();
    } catch (...) {
        message = kLoadFailed + "unknown error";
    }
    return false;
}

bool saveTemplateFile(AuditEngine* events, const std::optional<TemplateArray>& array, const std::string& fileName,
                   std::string& message)
{
    // A missing array is an error, but an existing empty one is saved as a header alone.
    if (!array) {
        message = "Array does not exist, save to file " + fileName + " failed.";
        return false;
    }
    try {
        return saveFile(events, *array, fileName, message);
    } catch (const std::exception& ex) {
        message = headerWriteFailedText(ex.what());
    } catch (...) {
        message = headerWriteFailedText("unknown error");
    }
    return false;
}

bool insertTemplate(std::optional<TemplateArray>& array, const TemplateRecord& record, std::string& message)
{
    try {
        // The first insertion creates the array if there is none yet.
        if (!array)
            array.emplace();
        array->push_back(record);
        sortTemplates(*array);
    } catch (const std::exception& ex) {
        message = "Insert Error: " + std::string(ex.what());
        return false;
    }
    message = "Template record insertion successful.";
    return true;
}

bool editTemplate(std::optional<TemplateArray>& array, const TemplateRecord& record, std::string& message, int index)
{
    if (!array) {
        message = "Array does not exist. Edit failed.";
        return false;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= array->size()) {
        message = "Edit Error: " + indexError(index);
        return false;
    }
    (*array)[static_cast<std::size_t>(index)] = record;
    // The edited record may move to another position, so the index passed in may no longer refer
    // to it.
    sortTemplates(*array);
    message = "Template record edit successful.";
    return true;
}

bool deleteTemplate(std::optional<TemplateArray>& array, int index, std::string& message)
{
    if (!array) {
        message = "Array does not exist, deletion failed.";
        return false;
    }
    // Tested before the index, so an empty array also gets this message, whatever the index.
    if (array->size() <= 1) {
        message = "You cannot delete the last remaining record.\r\nThe template database must contain at least one record.";
        return false;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= array->size()) {
        message = "Delete Error: " + indexError(index);
        return false;
    }
    // Removing a record leaves the others in order, so no sort is needed; those behind it move
    // down by one index.
    array->erase(array->begin() + index);
    message = "Deletion at index " + std::to_string(index) + " successful.";
    return true;
}

} // namespace tvx
