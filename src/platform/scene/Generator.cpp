/*
 * Registers the generator base class and its two fields, which derived generators inherit.
 */
#include "platform/scene/Generator.h"

#include "platform/scene/ClassBuilder.h"

using nr::Generator;

NR_REGISTER(Generator, c) {
    c.field("seed", &Generator::seed);
    c.field("staticOutput", &Generator::staticOutput);
}
