// StringArray: owned strings in insertion order, and the tokeniser.

#include "lib/StringArray.h"

#include <climits>
#include <cstring>
#include <new>

namespace pelmark {

StringArray::StringArray(int startCount) : items(nullptr), capacity(0), count(0) {
  if (startCount < 0) startCount = 0;
  if (startCount > INT_MAX - growthStep) throw std::bad_alloc();
  capacity = growthStep * ((startCount + growthStep) / growthStep);
  items = new TirveshString*[capacity]();
  while (count < startCount) items[count++] = new TirveshString();
}

StringArray::~StringArray() {
  for (int i = 0; i < capacity; i++) delete items[i];
  delete[] items;
}

void StringArray::Grow(int n) {
  if (n < capacity) return;
  // Add asks for count + 1, which one doubling always covers; a larger
  // request keeps doubling so that the slots never fall short of it.
  int newCapacity = capacity;
  while (n >= newCapacity) {
    if (newCapacity > INT_MAX / 2) throw std::bad_alloc();
    newCapacity *= 2;
  }
  TirveshString** newItems = new TirveshString*[newCapacity]();
  // Spare strings beyond count move along with the ones in use.
  for (int i = 0; i < capacity; i++) newItems[i] = items[i];
  delete[] items;
  items = newItems;
  capacity = newCapacity;
}

int StringArray::Add(const TirveshString& s) {
  Grow(count + 1);
  delete items[count];
  items[count] = new TirveshString(s);
  return ++count;
}

int StringArray::AddTokens(const TirveshString& text, const TirveshString& separators) {
  const int end = text.Length();
  int i = 0;
  while (i < end) {
    while (i < end && separators.Find(text[i]) >= 0) i++;
    const int start = i;
    while (i < end && separators.Find(text[i]) < 0) i++;
    if (start < end) {
      Grow(count + 1);
      StoreToken(count++, text, start, i - start);
    }
    i++;
  }
  return count;
}

void StringArray::Clear() {
  // The strings are kept as spares for the next AddTokens, so that reading
  // a file line by line does not allocate per token; they are no longer
  // reachable through the array.
  count = 0;
}

void StringArray::StoreToken(int slot, const TirveshString& text, int start, int length) {
  if (items[slot] == nullptr) items[slot] = new TirveshString(length);
  char* target = items[slot]->BeginDirectAccess(length);
  std::memcpy(target, text.Text() + start, length);
  target[length] = '\0';
  items[slot]->EndDirectAccess();
}

}  // namespace pelmark
