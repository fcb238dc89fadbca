#pragma once
// The template file ("vxAudit.afb") and the operations on the template
// database. The file is a 260-byte header (int32 version, the component
// version as a short string, zero bytes) followed by the records in array
// order; the record count is (size - 260) / record size.
//
// The database may not exist yet: it is a std::optional<TemplateArray>
// that holds no value until a file has been loaded or a first template
// inserted. Each operation returns true on success and sets message on every
// outcome; none throws. events, when given, receives the progress events of
// the load and the save.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/engine/TemplateRecord.h"

namespace tvx {

class AuditEngine;

inline constexpr std::size_t kTemplateHeaderSize = 260;
inline constexpr int32_t kTemplateFileVersion = 2;   // the only version written
inline constexpr int32_t kTemplateFileVersionV1 = 1; // read and converted

// The 260 header bytes of a version 2 file.
std::string templateFileHeader();
// A whole version 2 file holding the records in array order.
std::string templateFileBytes(const TemplateArray& array);

// Loads fileName into array. Version 2 files are read as they are; version 1
// files are converted. On success the array is replaced and sorted. When the
// records cannot all be read, the array keeps those read so far, unsorted. A
// file that cannot be opened, is empty, has no whole header or has another
// version leaves array as it was.
bool loadTemplateFile(AuditEngine* events, std::optional<TemplateArray>& array, const std::string& fileName,
                   std::string& message);

// Writes the array as a version 2 file. The new file is written beside the old
// one and renamed over it, so a failure leaves the old file as it was.
bool saveTemplateFile(AuditEngine* events, const std::optional<TemplateArray>& array, const std::string& fileName,
                   std::string& message);

// Adds record (creating the array when it does not exist) and sorts. Names are
// not checked here: see ValidTemplateName.
bool insertTemplate(std::optional<TemplateArray>& array, const TemplateRecord& record, std::string& message);

// Replaces the record at index and sorts; the record may then stand elsewhere.
bool editTemplate(std::optional<TemplateArray>& array, const TemplateRecord& record, std::string& message, int index);

// Removes the record at index, keeping the order of the others. The last
// remaining record is never removed.
bool deleteTemplate(std::optional<TemplateArray>& array, int index, std::string& message);

// "1,234": the number with a comma between groups of three digits.
std::string formatThousands(std::size_t value);

} // namespace tvx
