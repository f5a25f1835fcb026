#pragma once
// The net recogniser's exception family. The bases are virtual so that a
// FileReadException is one Exception, caught as IOException or FileException.

#include <exception>

namespace ordivo {

class Exception : public virtual std::exception {};

class IOException : public virtual Exception {};

class FileException : public virtual Exception {};

// A weight blob that ends early or carries a bad layer header.
class FileReadException : public virtual IOException, public virtual FileException {};

} // namespace ordivo
