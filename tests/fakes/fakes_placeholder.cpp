// Keeps the fakes library non-empty until the first fake lands.
namespace kestrove::fakes {
int placeholder = 0;
}
