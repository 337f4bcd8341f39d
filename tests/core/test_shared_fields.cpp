// The list of shared fields is what a newcomer reads to find them: it must name exactly the fields the
// classes register, each with the header that declares it.

#include "core/SharedFields.h"
#include "platform/scene/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace nr::test {
namespace {

TEST(SharedFieldsTest, ListsEveryRegisteredSharedFieldWhereItIsDeclared) {
    std::set<std::string> registered;
    for (const auto& cls : Registry::get().classes())
        for (const SharedFieldInfo& s : cls->shared) registered.insert(cls->name + "." + s.name);
    std::set<std::string> listed;
    for (const shared::SharedField& f : shared::kAll) {
        std::string name(f.name);
        EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice in core/SharedFields.h";
        EXPECT_TRUE(registered.count(name)) << name << " is listed in core/SharedFields.h but no class "
                                            << "registers it (renamed or removed?)";
        EXPECT_TRUE(std::filesystem::exists(std::string(NR_TEST_DIR "/../src/") + std::string(f.header)))
            << name << ": " << f.header << " does not exist";
    }
    for (const std::string& name : registered)
        EXPECT_TRUE(listed.count(name)) << name << " is a shared field (c.shared) that core/SharedFields.h "
                                        << "does not list: add it there with its header and meaning";
}

}  // namespace
}  // namespace nr::test
