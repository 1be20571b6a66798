function Failure(message) {
  this.message = message;
}
