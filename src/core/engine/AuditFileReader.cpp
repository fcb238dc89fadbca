#include "core/engine/AuditFileReader.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/engine/AuditEngine.h"
#include "core/util/FileUtil.h"
#include "core/util/ShortCopy.h"

namespace tvx {

namespace {

// Reads a field's bytes and keeps its printable characters (32 to 126). Only
// the first kAuditTextStorage of them are kept; Length counts them all.
struct FieldText97 {
    // Room beyond the 97 kept characters for the 16-byte block stores.
    static constexpr std::size_t kCapacity = 128;
    char Text[kCapacity];
    std::size_t Length = 0;

    void appendPrintable(const uint8_t* p, const uint8_t* e)
    {
        std::size_t n = Length;
        if (static_cast<std::size_t>(e - p) + n <= kAuditTextStorage) {
            // Common case: the whole piece fits, so store every byte and
            // advance only past the printable ones, without branching.
            for (; p != e; ++p) {
                const uint8_t b = *p;
                Text[n] = static_cast<char>(b);
                n += static_cast<uint8_t>(b - 32) < 95;
            }
        } else {
            for (; p != e; ++p) {
                const uint8_t b = *p;
                if (static_cast<uint8_t>(b - 32) < 95) {
                    if (n < kAuditTextStorage)
                        Text[n] = static_cast<char>(b);
                    ++n;
                }
            }
        }
        Length = n;
    }
};

class Cursor {
public:
    explicit Cursor(AuditByteSource& source) : m_source(source) {}

    int64_t position() const { return m_pos; }

    // True when at least one more byte is available.
    bool available()
    {
        while (m_p == m_e) {
            if (m_done || !m_source.next(m_p, m_e)) {
                m_done = true;
                m_p = m_e = nullptr;
                return false;
            }
        }
        return true;
    }

    // Copies up to n bytes; returns how many there were.
    std::size_t read(uint8_t* out, std::size_t n)
    {
        if (static_cast<std::size_t>(m_e - m_p) >= n) {
            std::memcpy(out, m_p, n);
            m_p += n;
            m_pos += static_cast<int64_t>(n);
            return n;
        }
        std::size_t got = 0;
        while (got < n && available()) {
            std::size_t take = std::min(n - got, static_cast<std::size_t>(m_e - m_p));
            std::memcpy(out + got, m_p, take);
            m_p += take;
            got += take;
        }
        m_pos += static_cast<int64_t>(got);
        return got;
    }

    // Consumes bytes up to and including the terminator (or to the end of
    // the bytes), collecting the printable ones. firstByte, when given,
    // receives the field's first byte if there is one. False when the bytes
    // ended before the terminator.
    bool readField(FieldText97& field, int* firstByte)
    {
        field.Length = 0;
        if (firstByte && available())
            *firstByte = *m_p;
        while (available()) {
            if (readFieldBlock(field))
                return true;
            if (m_p == m_e)
                continue;
            const auto* stop = static_cast<const uint8_t*>(std::memchr(m_p, kAuditFieldTerminator, m_e - m_p));
            field.appendPrintable(m_p, stop ? stop : m_e);
            const uint8_t* next = stop ? stop + 1 : m_e;
            m_pos += next - m_p;
            m_p = next;
            if (stop)
                return true;
        }
        return false;
    }

    // The bytes of the current chunk not yet read, and moving past them.
    std::size_t inChunk() const { return static_cast<std::size_t>(m_e - m_p); }
    const uint8_t* here() const { return m_p; }
    void skip(std::size_t n)
    {
        m_p += n;
        m_pos += static_cast<int64_t>(n);
    }

private:
    // Fast path for the usual short field of printable text: takes 16 bytes
    // at a time while they hold only printable bytes before a terminator.
    // Returns true when the field's terminator was consumed; otherwise it
    // leaves the rest of the chunk to the byte-wise path.
    bool readFieldBlock(FieldText97& field)
    {
#if defined(__SSE2__)
        const __m128i ff = _mm_set1_epi8(static_cast<char>(0xFF));
        const __m128i below = _mm_set1_epi8(31);
        const __m128i above = _mm_set1_epi8(127);
        while (m_e - m_p >= 16 && field.Length + 16 <= FieldText97::kCapacity) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
            const unsigned term = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ff)));
            // Printable bytes 32 to 126 are exactly those above 31 and below
            // 127 as signed bytes (128 to 255 read as negative).
            const unsigned printable = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above))));
            const unsigned before = term ? (term & (0u - term)) - 1 : 0xFFFFu;
            if ((printable & before) != before)
                return false;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(field.Text + field.Length), v);
            const std::size_t taken = term ? static_cast<std::size_t>(__builtin_ctz(term)) : 16;
            field.Length += taken;
            const std::size_t consumed = term ? taken + 1 : 16;
            m_p += consumed;
            m_pos += static_cast<int64_t>(consumed);
            if (term)
                return true;
        }
#else
        (void)field;
#endif
        return false;
    }

    AuditByteSource& m_source;
    const uint8_t* m_p = nullptr;
    const uint8_t* m_e = nullptr;
    int64_t m_pos = 0;
    bool m_done = false;
};

// Offsets of the six character fields within AuditRecord.
constexpr std::size_t kFieldOffsets[kAuditFieldCount] = {
    offsetof(AuditRecord, CartNo),      offsetof(AuditRecord, CustNo),
    offsetof(AuditRecord, Description), offsetof(AuditRecord, AgencyTape),
    offsetof(AuditRecord, SwMsg),       offsetof(AuditRecord, WindowName),
};

template <class T>
T littleEndian(const uint8_t* p)
{
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<T>(v | (static_cast<T>(p[i]) << (8 * i)));
    return v;
}

void decodeHead(const uint8_t* h, AuditRecord& r)
{
    r.RealTime = static_cast<int32_t>(littleEndian<uint32_t>(h + 0));
    r.TransactionType = littleEndian<uint16_t>(h + 4);
    r.LogTime = static_cast<int32_t>(littleEndian<uint32_t>(h + 6));
    r.Length = static_cast<int32_t>(littleEndian<uint32_t>(h + 10));
    r.Status = littleEndian<uint16_t>(h + 14);
    r.Seq = h[16];
}

// Reads a bounded file in large blocks.
class FileSource final : public AuditByteSource {
public:
    FileSource(int fd, int64_t size) : m_fd(fd), m_left(size) {}

    bool next(const uint8_t*& begin, const uint8_t*& end) override
    {
        if (m_left <= 0)
            return false;
        const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(m_left, kBlock));
        if (m_bufferSize < want) {
            // Inside the load, so a failure becomes its message; not cleared,
            // as only the bytes read are looked at.
            m_buffer.reset(new uint8_t[want]);
            m_bufferSize = want;
        }
        ssize_t got;
        do {
            got = ::read(m_fd, m_buffer.get(), want);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            throw std::runtime_error(std::strerror(errno));
        if (got == 0) { // the file shrank under us: its end is here
            m_left = 0;
            return false;
        }
        m_left -= got;
        begin = m_buffer.get();
        end = begin + got;
        return true;
    }

private:
    static constexpr int64_t kBlock = 1 << 20;
    int m_fd;
    int64_t m_left;
    std::unique_ptr<uint8_t[]> m_buffer;
    std::size_t m_bufferSize = 0;
};

class MemorySource final : public AuditByteSource {
public:
    MemorySource(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool next(const uint8_t*& begin, const uint8_t*& end) override
    {
        if (m_given || m_size == 0)
            return false;
        m_given = true;
        begin = m_data;
        end = m_data + m_size;
        return true;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    bool m_given = false;
};


const AuditRecord kZeroRecord = makeEmptyAuditRecord();

// The fields up to and including the customer number: a record the bytes end
// inside is kept only when these and its head were read whole, so that its
// time, type, status, cart and customer are true.
constexpr int kFieldsOfAKeptRecord = 2;

enum class RecordRead {
    Whole,     // every byte of the record was read
    CutKept,   // the bytes end inside a later text: the record holds the fields read
    CutDropped // the bytes end inside the head, the cart or the customer number
};

// Stores one field's text into rec. False when the text is longer than the
// field holds (the record is damaged).
bool storeField(const FieldText97& field, int f, bool dcsBegin, AuditRecord& rec)
{
    if (field.Length == 0)
        return true; // an empty text leaves the field as it was
    const std::size_t limit = kAuditFieldLimits[f];
    char* storage = reinterpret_cast<char*>(&rec) + kFieldOffsets[f];
    if (f == 0 && (field.Length <= limit || dcsBegin)) {
        // A DCSBegin text runs on through the following fields.
        std::memcpy(storage, field.Text, std::min(field.Length, kAuditTextStorage));
        return true;
    }
    const std::size_t n = std::min(field.Length, limit);
    copyShort(storage, field.Text, n);
    // The record starts all zero; only a DCSBegin text that ran on from the
    // cart number leaves characters to clear after this field's text.
    if (dcsBegin)
        std::memset(storage + n, 0, limit - n);
    return field.Length <= limit;
}

// Reads one record into rec (all zero on entry); recordNo is 1-based. An
// over-long field sets message ("Bad record %d at field %d", the record's
// last such field) and overLong.
RecordRead readRecord(Cursor& in, FieldText97& field, AuditRecord& rec, std::size_t recordNo, std::string& message,
                      bool& overLong)
{
    overLong = false;
    uint8_t head[kAuditHeadSize] = {};
    if (in.read(head, kAuditHeadSize) != kAuditHeadSize)
        return RecordRead::CutDropped;
    decodeHead(head, rec);
    int badField = 0;
    bool whole = true;
    const bool dcsBegin = rec.TransactionType == ttDCSBegin;
    for (int f = 0; f < kAuditFieldCount && whole; ++f) {
        int firstByte = -1;
        // A PlayCart record's channel is the first byte of its fifth field.
        const bool channelField = f == 4 && rec.TransactionType == ttPlayCart;
        whole = in.readField(field, channelField ? &firstByte : nullptr);
        if (!whole && f < kFieldsOfAKeptRecord)
            return RecordRead::CutDropped;
        if (channelField && firstByte >= 0)
            rec.Ch = static_cast<uint8_t>(firstByte);
        if (!storeField(field, f, dcsBegin, rec))
            badField = f + 1;
    }
    if (badField > 0) {
        overLong = true;
        message = "Bad record " + std::to_string(recordNo) + " at field " + std::to_string(badField);
    }
    return whole ? RecordRead::Whole : RecordRead::CutKept;
}

#if defined(__SSE2__)
// The usual record read in one step, when the chunk holds more than the
// longest record this reads: a head, then six fields each of printable text
// within its field's width (a first byte that is not printable, as a
// PlayCart channel, is dropped as the field-by-field reader drops it),
// terminated within 32 bytes. Anything else (a DCSBegin text that runs on,
// an over-long or unusual field) returns false having read nothing, for
// readRecord.
constexpr std::size_t kOneStepFieldBytes = 32;
// The longest record read in one step, and the last 16-byte load past it.
constexpr std::size_t kOneStepRecordBytes = kAuditHeadSize + kAuditFieldCount * kOneStepFieldBytes + 16;
static_assert(std::endian::native == std::endian::little, "the head is copied as the record's fields");

bool readRecordInOneStep(Cursor& in, AuditRecord& out)
{
    if (in.inChunk() < kOneStepRecordBytes)
        return false;
    const uint8_t* p = in.here();
    // The head has the widths and order of the record's first fields.
    const uint16_t type = static_cast<uint16_t>(p[4] | (p[5] << 8));
    if (type == ttDCSBegin)
        return false;
    // The record is written in place (what it held is of no account): each
    // field's stores clear the bytes after its text, a 16-byte store running
    // into the next field before that field is stored, and the last field's
    // second store ending where the record ends.
    unsigned char* made = reinterpret_cast<unsigned char*>(&out);
    std::memcpy(made, p, kAuditHeadSize);
    made[kAuditHeadSize] = 0; // Ch
    const uint8_t* f = p + kAuditHeadSize;
    const __m128i ff = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i below = _mm_set1_epi8(31);
    const __m128i above = _mm_set1_epi8(127);
    // 0xFF bytes then zeros: loaded from 32 - n, the first n bytes of a
    // 32-byte piece are kept and the rest cleared.
    alignas(16) static constexpr unsigned char kKeep[64] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto printableOf = [&](__m128i v) {
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above))));
    };
    // One field, its offset and limit known here; false when it is not usual.
    const auto readField = [&]<int Field>() {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 16));
        const uint32_t term = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, ff))) |
                              static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, ff))) << 16;
        if (term == 0)
            return false;
        const unsigned length = static_cast<unsigned>(__builtin_ctz(term));
        const uint32_t printable = (printableOf(a) | printableOf(b) << 16) & ((uint32_t{1} << length) - 1);
        const uint32_t before = (uint32_t{1} << length) - 1;
        // A PlayCart record's channel is the first byte of its fifth field.
        if constexpr (Field == 4)
            if (type == ttPlayCart)
                made[kAuditHeadSize] = f[0];
        // Every byte before the terminator printable, or all but the first.
        const unsigned skipped = printable == before ? 0 : 1;
        if (printable != (before & ~(skipped ? 1u : 0u)))
            return false;
        const unsigned textLength = length - skipped;
        if (textLength > kAuditFieldLimits[Field])
            return false;
        const uint8_t* text = f + skipped;
        const __m128i keepA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 32 - textLength));
        unsigned char* to = made + kFieldOffsets[Field];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), keepA));
        if constexpr (kAuditFieldLimits[Field] > 16) {
            // The rest of a wide field, from where its last 16 bytes start
            // when it ends the record.
            constexpr std::size_t second = kFieldOffsets[Field] + 32 > sizeof(AuditRecord)
                                               ? sizeof(AuditRecord) - 16 - kFieldOffsets[Field]
                                               : 16;
            const __m128i keepB =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 32 + second - textLength));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + second),
                             _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + second)), keepB));
        }
        f += length + 1;
        return true;
    };
    if (!(readField.template operator()<0>() && readField.template operator()<1>() &&
          readField.template operator()<2>() && readField.template operator()<3>() &&
          readField.template operator()<4>() && readField.template operator()<5>()))
        return false;
    in.skip(static_cast<std::size_t>(f - p));
    return true;
}
#else
bool readRecordInOneStep(Cursor&, AuditRecord&) { return false; }
#endif

} // namespace

void readAuditRecords(AuditByteSource& source, int64_t size, AuditRecordArray& array,
                      std::string& message, const std::function<void(int)>& progress, AuditLoadFacts* facts)
{
    if (facts)
        *facts = AuditLoadFacts{};
    Cursor in(source);
    // A record takes at least 23 bytes, a typical one about 55; reserve for a
    // typical file without promising memory for the worst case.
    array.reserve(static_cast<std::size_t>(std::min<int64_t>(size / 40, 1 << 22)));
    FieldText97 field;
    // A single trailing byte is never a record; bytes that run out early end
    // the load as the end of the file would. A record the bytes end inside
    // (a copy cut short, or the automation writing it right now) is kept only
    // when its head, cart and customer number are whole: cut earlier, it
    // would show a made-up time or a wrong cart.
    int64_t wholeEnd = 0;
    std::size_t firstBad = 0;
    bool cutKept = false;
    // Progress is told after the first record and every 20th after it.
    int untilProgress = 0;
    while (in.position() < size - 1 && in.available()) {
        array.push_back(kZeroRecord); // a copy of constant bytes costs less than clearing
        if (readRecordInOneStep(in, array.back())) {
            wholeEnd = in.position();
            if (--untilProgress < 0) {
                untilProgress = 19;
                if (progress)
                    progress(static_cast<int>(in.position() * 100 / size));
            }
            continue;
        }
        array.back() = kZeroRecord; // read field by field
        AuditRecord& rec = array.back();
        RecordRead read = RecordRead::CutDropped;
        bool overLong = false;
        try {
            read = readRecord(in, field, rec, array.size(), message, overLong);
        } catch (...) {
            array.pop_back();
            throw;
        }
        if (read == RecordRead::CutDropped) {
            array.pop_back();
            break;
        }
        if (overLong && firstBad == 0)
            firstBad = array.size();
        if (read == RecordRead::CutKept) {
            cutKept = true;
            break;
        }
        wholeEnd = in.position();
        if (--untilProgress < 0) {
            untilProgress = 19;
            if (progress)
                progress(static_cast<int>(in.position() * 100 / size));
        }
    }
    if (facts) {
        // The bytes read past the last whole record, or the single byte the
        // loop leaves unread.
        int64_t end = in.position();
        if (end < size && in.available())
            end = size;
        facts->CutBytes = end - wholeEnd;
        facts->WholeBytes = wholeEnd;
        facts->CutRecordKept = cutKept;
        facts->FirstBadRecord = firstBad;
    }
}

void dropCutRecord(AuditRecordArray& array, AuditLoadFacts& facts)
{
    if (!facts.CutRecordKept || array.empty())
        return;
    if (facts.FirstBadRecord == array.size())
        facts.FirstBadRecord = 0;
    array.pop_back();
    facts.CutRecordKept = false;
}

bool loadAuditRecords(AuditByteSource& source, int64_t size, AuditRecordArray& array, std::string& message,
                      const std::string& name, const std::function<void(int)>& progress, AuditLoadFacts* facts)
{
    message.clear();
    try {
        readAuditRecords(source, size, array, message, progress, facts);
    } catch (const std::exception& ex) {
        message = "Audit File Load Error: \"" + std::string(ex.what()) + "\" Failure on record: " +
                  std::to_string(array.size() + 1);
        return false;
    }
    if (message.empty())
        message = "Load of " + name + " successful.";
    return true;
}

bool parseAuditBytes(const uint8_t* data, std::size_t size, AuditRecordArray& array,
                     std::string& message, const std::string& name, AuditLoadFacts* facts)
{
    array = AuditRecordArray{};
    MemorySource source(data, size);
    return loadAuditRecords(source, static_cast<int64_t>(size), array, message, name, {}, facts);
}

bool AuditEngine::loadAuditFile(AuditRecordArray& array, const std::string& fileName, std::string& message,
                                AuditLoadFacts* facts)
{
    if (facts)
        *facts = AuditLoadFacts{};
    long long fileSize = 0;
    std::string notRegular;
    const int fd = openForReading(fileName, fileSize, &notRegular);
    if (fd < 0) {
        message = kMsgUnableToOpenFile + fileName + (notRegular.empty() ? "" : " (" + notRegular + ")");
        return false;
    }
    FileDescriptorCloser closer(fd);

    array = AuditRecordArray{};
    const int64_t size = fileSize;
    if (OnLoadBegin)
        OnLoadBegin(this, 0, fileName);
    FileSource source(fd, size);
    const bool ok = loadAuditRecords(source, size, array, message, fileName, [this](int percent) {
        if (OnLoadProgress)
            OnLoadProgress(this, percent);
    }, facts);
    closer.close();
    if (OnLoadEnd)
        OnLoadEnd(this, 100, ok);
    return ok;
}

} // namespace tvx
