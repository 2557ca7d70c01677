#include "Configuration.h"

#include <fstream>
#include <stdexcept>

namespace Tallyrook {

Json ParseConfiguration(std::istream& text) {
  Json document;
  text >> document;  // reads the first value only
  return document;
}

Json ParseConfigurationFile(const std::filesystem::path& path) {
  // Read-only: the plugin never writes its configuration, and a read-only file must load.
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) throw std::runtime_error("cannot open " + path.u8string());
  return ParseConfiguration(file);
}

Configuration::Configuration(Json document)
    : document_(std::move(document)),
      groups_(BuildChannelGroupList(document_)),
      lists_(BuildCommandLists(document_)),
      audit_(ReadAuditSettings(document_)) {}

}  // namespace Tallyrook
