// A job settings record with options applied to it, for the option tables'
// tests: each driver's test sets the record to its defaults in SetUp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "tools/print/option_table.h"
#include "tools/print/record_fields.h"

namespace k460::print {

template <class Record>
class RecordOptions : public k460::testing::MachineTest {
 protected:
  RecordOptions(const OptionTable<Record>& (*table)(), std::span<const FieldInfo> (*fields)(), std::string_view driver = {})
      : table_(table), fields_(fields), driver_(driver) {}

  // Applies the -o arguments to the record.
  void Apply(const std::vector<std::string>& arguments) {
    OptionMapper<Record> mapper(table_(), driver_);
    for (const std::string& argument : arguments) mapper.AddOptions(argument);
    mapper.Apply(record_);
  }

  std::string Field(std::string_view name) {
    return FieldValueText({reinterpret_cast<const std::uint8_t*>(&record_), sizeof record_}, fields_(), name);
  }

  // The message of the OptionError that the arguments give, from adding or applying them.
  std::string ErrorOf(const std::vector<std::string>& arguments) {
    try {
      Apply(arguments);
    } catch (const OptionError& error) {
      return error.what();
    }
    return "no error";
  }

  Record record_{};

 private:
  const OptionTable<Record>& (*table_)();
  std::span<const FieldInfo> (*fields_)();
  std::string driver_;
};

struct MappingCase {
  std::vector<std::string> options;
  std::vector<std::pair<std::string, std::string>> fields;  // field, value after the options
};

}  // namespace k460::print
