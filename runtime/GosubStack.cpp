// The integer stack: one node per pushed value, released again on pop.

#include "runtime/GosubStack.h"

#include "runtime/KvError.h"

void StackClear(IntStack& stack) {
    while (stack) {
        StackNode* below = stack->next;
        delete stack;
        stack = below;
    }
}

void StackPush(int32_t value, IntStack& stack) { stack = new StackNode{value, stack}; }

void StackPop(int32_t& value, IntStack& stack) {
    if (!stack) throw KvError("RETURN without GOSUB: the return stack is empty");
    StackNode* top = stack;
    value = top->value;
    stack = top->next;
    delete top;
}
