/*
 * Registers the static c_no as a shared field, not a per-object one.
 */
#include "core/Robot_Selected.h"

#include "platform/scene/ClassBuilder.h"

using nr::Robot_Selected;

NR_REGISTER(Robot_Selected, c) {
    c.shared("c_no", &Robot_Selected::c_no);
}
