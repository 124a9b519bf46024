// Reading a document's file for the XML document layer (internal to platform/).
#pragma once

#include <pugixml.hpp>
#include <string>

#include "platform/file_io.h"

// An empty buffer whose memory comes from pugixml's allocator, so that a document can take it
// over and parse it where it lies.
CReadBuffer document_file_buffer();

// Reads the whole file at path into *text. False, with the status in *result, when it cannot
// be opened (errno tells why) or read (an I/O error; a directory, with errno EISDIR), or when
// it cannot be a configuration: anything but a regular file (a FIFO would block the load, a
// device might never end) or a file larger than kMaxDocumentBytes; *reason then says which.
bool read_document_file(const char* path, CReadBuffer* text, pugi::xml_parse_result* result,
                        std::wstring* reason);
