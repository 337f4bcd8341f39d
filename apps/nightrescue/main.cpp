#include "platform/Console.h"

int main() {
    nr::logInfo("nightrescue");
    return 0;
}
