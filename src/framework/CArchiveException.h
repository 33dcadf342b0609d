#pragma once

#include <exception>

// Thrown by CArchive. Readers of the program's files tell a truncated file
// (endOfFile) from a malformed one (genericException) by m_cause.
class CArchiveException : public std::exception
{
public:
    enum Cause
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(Cause cause = none) : m_cause(cause) {}

    const char* what() const noexcept override;

    Cause m_cause;
};
