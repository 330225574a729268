#pragma once

#include <QString>
#include <stdexcept>

// The program's exception classes. Library and platform failures arrive as one
// of these; callers that touch files, settings or the network catch them.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const QString& message = {})
        : std::runtime_error(message.toStdString()), esMessage(message) {}
    const QString& Message() const { return esMessage; }

private:
    QString esMessage;
};

// A position outside a list or array.
class OutOfBoundsException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

// An operation on an object reference that is nil.
class NilObjectException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

// A value of the wrong kind where a particular kind is required.
class TypeMismatchException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

// A failed file, stream or device operation.
class IOException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

// An operation this system does not offer.
class UnsupportedOperationException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};
