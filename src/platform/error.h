// Error: what the library raises. Number and description follow the host's error numbering
// (380 invalid property value, 381 index out of range, ...); source names the class or operation.
#pragma once

#include <stdexcept>
#include <string>

namespace corvana {

class Error : public std::runtime_error {
 public:
  Error(int number, std::string description, std::string source = {})
      : std::runtime_error(description), number_(number), description_(std::move(description)),
        source_(std::move(source)) {}

  int Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }

 private:
  int number_;
  std::string description_;
  std::string source_;
};

}  // namespace corvana
