// Prints the stored form of a staff password read from standard input (one
// line), for the set-up script's first administrator account.

#include "password_hash.h"

#include <iostream>
#include <string>

int main() {
  std::string password;
  if (!std::getline(std::cin, password) || password.empty()) {
    std::cerr << "kasvel-passwd: no password on standard input\n";
    return 1;
  }
  std::string hash = kasvel::hash_password(password);
  if (hash.empty()) {
    std::cerr << "kasvel-passwd: hashing failed\n";
    return 1;
  }
  std::cout << hash << '\n';
  return 0;
}
