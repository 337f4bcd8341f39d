/*
 * Registers Generator's two fields under the names scene files use.
 */
#include "platform/Generator.h"

#include "platform/Registry.h"

using nr::Generator;

NR_REGISTER(Generator, c) {
    c.field("seed", &Generator::seed);
    c.field("staticOutput", &Generator::staticOutput);
}
