/*
 * Registers the static b_no as a shared field, not a per-object one.
 */
#include "core/Bike_Selection.h"

#include "platform/scene/ClassBuilder.h"

using nr::Bike_Selection;

NR_REGISTER(Bike_Selection, c) {
    c.shared("b_no", &Bike_Selection::b_no);
}
