#pragma once
// The integer stack of the translated program's GOSUB return codes: a singly linked list
// whose top node the user's stack variable points to.

#include <cstdint>

struct StackNode {
    int32_t value;
    StackNode* next;
};
using IntStack = StackNode*;  // null when empty

void StackClear(IntStack& stack);
void StackPush(int32_t value, IntStack& stack);
// Throws KvError on an empty stack.
void StackPop(int32_t& value, IntStack& stack);
